/*
 * Edits a list kept as blank-separated text by splitting it, changing the entries and joining them
 * again. Since the edits all take this path, surplus blanks vanish from the result even when no
 * entry changes. Labels are compared whole, and camera types come from a lookup that the caller
 * supplies.
 */
#include "helpers/served_cameras.h"

#include <algorithm>

namespace helpers::served_cameras {

namespace {
constexpr std::string_view TYPE_PREFIX = "type_";
}

std::vector<std::string> entries(std::string_view text) {
    std::vector<std::string> found;
    std::size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop. For "a  b" the pieces are "a",
    // an empty one that is skipped, and "b".
    while (start <= text.size()) {
        const std::size_t blank = text.find(' ', start);
        const std::size_t end = blank == std::string_view::npos ? text.size() : blank;
        if (end > start) found.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

std::string join(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& entry : list) {
        if (!text.empty()) text += ' ';
        text += entry;
    }
    return text;
}

bool can_be_entry(std::string_view label) {
    return !label.empty() && label.find(' ') == std::string_view::npos;
}

std::string append(std::string_view text, std::string_view label) {
    std::vector<std::string> list = entries(text);
    // The label is not checked here: one containing a blank would be read back as two entries,
    // which can_be_entry lets a caller rule out first.
    list.emplace_back(label);
    return join(list);
}

std::string remove_all(std::string_view text, std::string_view label) {
    std::vector<std::string> list = entries(text);
    list.erase(std::remove(list.begin(), list.end(), label), list.end());
    return join(list);
}

std::string replace(std::string_view text, std::string_view from, std::string_view to) {
    std::vector<std::string> list = entries(text);
    for (std::string& entry : list)
        if (entry == from) entry = to;
    return join(list);
}

std::string drop_type(std::string_view text, std::string_view type, const TypeOf& type_of) {
    std::vector<std::string> kept;
    for (const std::string& entry : entries(text)) {
        const auto entry_type = type_of(entry);
        // An entry of unknown type is kept here but left out by of_type, so the two results
        // together may not cover the whole list.
        if (!entry_type || *entry_type != type) kept.push_back(entry);
    }
    return join(kept);
}

std::vector<std::string> of_type(std::string_view text, std::string_view type,
                                 const TypeOf& type_of) {
    std::vector<std::string> found;
    for (const std::string& entry : entries(text)) {
        const auto entry_type = type_of(entry);
        if (entry_type && *entry_type == type) found.push_back(entry);
    }
    return found;
}

std::string box_type(std::string_view box_name) {
    // The prefix is removed once at most, and a name without it is returned unchanged.
    if (box_name.starts_with(TYPE_PREFIX)) box_name.remove_prefix(TYPE_PREFIX.size());
    return std::string(box_name);
}

}  // namespace helpers::served_cameras
