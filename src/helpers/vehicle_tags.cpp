/*
 * Turns the tags marked as shown into column titles, and a column title back into its tag.
 * column_titles() takes the title of each shown tag and, where it holds "(n)", asks count_of() how
 * many numbered copies to make; header_to_tag() undoes the numbering and looks the title up. Both
 * use tag_names() by default, one list with both directions, searched from the front, so the first
 * entry for a key wins.
 */
#include "helpers/vehicle_tags.h"

#include "helpers/text_forms.h"
#include "vorpel_helpers/log.h"

namespace helpers::vehicle_tags {

namespace {

// Tag and column title, in the order they are stored; a tag that is its own title has one
// entry in the two-way table.
constexpr std::pair<std::string_view, std::string_view> TITLE_PAIRS[] = {
    {"wim-ts", "wim-ts"},
    {"wim-ets", "e-timestamp"},
    {"wim-lane", "wim-lane"},
    {"anpr-lane", "anpr-lane"},
    {"wim-axconfig", "axconfig"},
    {"wim-v", "velocity"},
    {"wim-naxles", "num-of-axles"},
    {"wim-cls", "class"},
    {"wim-cat", "category"},
    {"wim-axgrps", "axle groups"},
    {"wim-gvw", "gross weight"},
    {"anpr-ts", "anpr-ts"},
    {"anpr-lp", "licence plate"},
    {"anpr-hgp", "adr"},
    {"wim-acws", "axle (n) weight"},
    {"wim-ads", "distance (n)"},
    {"wim-T", "T"},
    {"wim-temps", "temp (n)"},
    {"wim-admpsec", "admpsec"},
};

void replace_all(std::string& text, std::string_view what, std::string_view with) {
    // The search goes on behind the inserted text, so a replacement that itself contains `what` is
    // not replaced again.
    for (auto pos = text.find(what); pos != std::string::npos;
         pos = text.find(what, pos + with.size()))
        text.replace(pos, what.size(), with);
}

}  // namespace

const std::vector<std::string>& essential() {
    static const std::vector<std::string> tags{"wim-axconfig", "wim-lane", "wim-ts", "wim-v"};
    return tags;
}

TagTable default_all_tags() { return helpers::conf::default_tags(); }

MultiTags default_multi_tags() {
    MultiTags out;
    for (const auto& [tag, count] : helpers::conf::DEFAULT_MULTI)
        out.emplace_back(tag, std::to_string(count));
    return out;
}

const TagNames& tag_names() {
    // Built on the first call and kept, so the returned reference stays valid. The pair "wim-v",
    // "velocity" gives two entries, "wim-ts" with itself only one.
    static const TagNames names = [] {
        TagNames out;
        for (const auto& [tag, title] : TITLE_PAIRS) {
            out.emplace_back(tag, title);
            if (tag != title) out.emplace_back(title, tag);
        }
        return out;
    }();
    return names;
}

std::string title_of(std::string_view tag, const TagNames& names) {
    const std::string* title = lookup(names, tag);
    return title != nullptr && !title->empty() ? *title : std::string(tag);
}

int count_of(std::string_view tag, const MultiTags& multi) {
    const std::string* text = lookup(multi, tag);
    // A whole number too long for 64 bits is still a whole number, and too large.
    const auto count = text != nullptr ? text_forms::parse_int_saturated(*text) : std::nullopt;
    // A negative count down to -1000000 passes without a warning and is returned as it is;
    // column_titles() then adds no column, since its loop starts at 1.
    if (!count || *count < -1000000) {
        vorpel_helpers::log::get_logger().warning(
            "Tag " + std::string(tag) +
            " has no valid count in the Multi section of ovu.conf. Showing no columns for it.");
        return 0;
    }
    // Only a hand-edited or damaged file holds more: a column per value would be inserted into
    // the list one by one, in time that grows with the square of the count.
    if (*count > MAX_COUNT) {
        vorpel_helpers::log::get_logger().warning(
            "Tag " + std::string(tag) + " has the count " + *text +
            " in the Multi section of ovu.conf, more than the " + std::to_string(MAX_COUNT) +
            " the column chooser offers. Showing " + std::to_string(MAX_COUNT) +
            " columns for it.");
        return MAX_COUNT;
    }
    // The checks above leave -1000000 to MAX_COUNT, which fits an int.
    return static_cast<int>(*count);
}

std::vector<std::string> column_titles(const TagTable& all_tags, const MultiTags& multi,
                                       const TagNames& names) {
    std::vector<std::string> titles;
    for (const auto& [tag, shown] : all_tags) {
        if (!shown) continue;
        const std::string title = title_of(tag, names);
        if (title.find(COUNT_PLACEHOLDER) == std::string::npos) {
            titles.push_back(title);
            continue;
        }
        // Only a title with the placeholder asks for a count, so a plain tag missing from `multi`
        // gives no warning. With a count of 3, "axle (n) weight" becomes "axle 1 weight" to "axle
        // 3 weight"; with 0 the tag gets no column.
        const int count = count_of(tag, multi);
        for (int i = 1; i <= count; ++i) {
            std::string numbered = title;
            replace_all(numbered, COUNT_PLACEHOLDER, std::to_string(i));
            titles.push_back(std::move(numbered));
        }
    }
    return titles;
}

std::string header_to_tag(std::string_view header, const TagNames& names) {
    std::string pattern;
    for (std::size_t i = 0; i < header.size();) {
        // A whole run of digits gives one placeholder, so "axle 12 weight" becomes "axle (n)
        // weight" and finds wim-acws, just as "axle 1 weight" does.
        if (header[i] >= '0' && header[i] <= '9') {
            while (i < header.size() && header[i] >= '0' && header[i] <= '9') ++i;
            pattern += COUNT_PLACEHOLDER;
        } else {
            pattern += header[i++];
        }
    }
    const std::string* tag = lookup(names, pattern);
    // Without an entry the header goes back with its digits, not the pattern.
    return tag != nullptr ? *tag : std::string(header);
}

bool is_nested_tag(std::string_view tag_name) {
    return tag_name.find_first_of("0123456789") != std::string_view::npos;
}

}  // namespace helpers::vehicle_tags
