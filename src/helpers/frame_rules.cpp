/*
 * Works out the texts and values that the main window's small dialogs show and read back, without
 * touching a window or keeping state. Several functions are counterparts: address_part recovers
 * the address from a cached_entry text, parse_tag_lines reads what tags_text shows, and join_lanes
 * restores the text given to split_lanes. Input that cannot be read is reported in different ways:
 * site names throw, the tag editor collects warnings and goes on, and other functions return an
 * empty optional or false.
 */
#include "helpers/frame_rules.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "helpers/consts.h"
#include "helpers/text_forms.h"
#include "helpers/validators.h"
#include "helpers/vehicle_tags.h"

namespace helpers::frame_rules {

namespace {

using validators::split;

// Reads one part of an address as a number; `ip` serves only for the message. The range is not
// held to 255 here: 300 is read as 300, and only a number beyond 64 bits fails. The digit test
// also turns away an empty part or a sign.
std::uint64_t address_number(std::string_view part, std::string_view ip) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (!validators::is_digits(part) || error != std::errc() || end != part.data() + part.size())
        throw SiteNameError("The address \"" + std::string(ip) +
                            "\" has no site name: it is not four decimal numbers.");
    return value;
}

// White space as the editor's lines are trimmed.
std::string_view trim(std::string_view text) { return validators::strip_blanks(text); }

}  // namespace

std::string system_from_ip(const conf::TextTable& countries, std::string_view ip) {
    const auto parts = split(ip, '.');
    if (parts.size() != 4)
        throw SiteNameError("The address \"" + std::string(ip) +
                            "\" has no site name: it is not four decimal numbers.");
    std::uint64_t numbers[4];
    for (std::size_t i = 0; i < 4; ++i) numbers[i] = address_number(parts[i], ip);
    // Printing the number again drops leading zeros, so a third part "010" looks up the key "10".
    const std::string* country = vehicle_tags::lookup(countries, std::to_string(numbers[2]));
    if (country == nullptr) return "UNKNOWN";
    // Rounds up to blocks of four addresses: 1 to 4 give site 1, 5 gives 2, and 254 gives 257 / 4
    // = 64, padded to "064".
    std::string site = std::to_string((numbers[3] + 3) / 4);
    // The size test keeps the unsigned subtraction from wrapping for numbers of more than three
    // digits.
    if (site.size() < 3) site.insert(0, 3 - site.size(), '0');
    return "ZELVO-" + *country + "-" + site;
}

bool valid_address(std::string_view ip) {
    // inet_pton takes exactly four decimal parts 0-255 without leading zeros; the copy ends the
    // text where the view ends, so nothing after it is read.
    const std::string text(ip);
    // inet_pton stops at the first zero byte, so without this test a valid address followed by a
    // zero byte and more text would pass.
    if (text.find('\0') != std::string::npos) return false;
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

std::string address_part(std::string_view text) {
    return std::string(text.substr(0, text.find(' ')));
}

std::string cached_entry(std::string_view address, std::string_view site_name) {
    return std::string(address) + " (" + std::string(site_name) + ")";
}

conf::TextTable sort_cached(conf::TextTable cached) {
    // The sort is stable so that entries sharing a site name keep their order.
    std::stable_sort(cached.begin(), cached.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    return cached;
}

std::string capitalise(std::string_view text) {
    // Lowering everything first means "OUTPUT" and "output" both give "Output"; a first character
    // that is no ASCII letter stays as it is.
    std::string out = text_forms::ascii_lower(text);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 32);
    return out;
}

std::string port_caption(std::string_view port_type) { return capitalise(port_type) + " port"; }

std::string port_label(std::string_view port_type) {
    return port_type == consts::PORT_COMM ? "Comm." : capitalise(port_type);
}

// ------------------------------------------------------------------ column chooser

std::optional<std::pair<std::string, std::string>> split_tag(std::string_view tag) {
    const std::size_t hyphen = tag.find('-');
    if (hyphen == std::string_view::npos) return std::nullopt;
    // Later hyphens stay in the name: "wim-a-b" gives "wim" and "a-b".
    return std::make_pair(std::string(tag.substr(0, hyphen)), std::string(tag.substr(hyphen + 1)));
}

bool is_fixed_tag(std::string_view tag) { return tag == "wim-ts" || tag == "wim-lane"; }

std::string group_box_label(std::string_view group) {
    std::string label(group);
    for (char& c : label)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return label + " tags";
}

std::string group_box_name(std::string_view group) { return "groupBox" + capitalise(group); }

int spin_value(int count) { return std::clamp(count, 0, vehicle_tags::MAX_COUNT); }

// ------------------------------------------------------------------ tag editor

std::string tags_text(const conf::Table& tags) {
    std::string text;
    for (const auto& [key, value] : tags) {
        // The file holds a percent sign doubled; shown as read, a save would find it alone and
        // drop the line.
        std::string shown;
        for (char c : value.value_or("None"))
            shown += c == '%' ? std::string("%%") : std::string(1, c);
        text += key + " = " + shown + "\n";
    }
    return text;
}

TagLines parse_tag_lines(std::string_view text) {
    TagLines out;
    // The settings document's own checks decide what a line can be written as.
    conf::SettingsDocument scratch = conf::SettingsDocument::case_keeping();
    // The section has to exist before the loop sets keys in it.
    scratch.add_section("Tags");
    for (std::string_view line : split(text, '\n')) {
        const std::size_t equals = line.find('=');
        const std::string_view key_part = line.substr(0, equals);
        // Covers empty lines and lines starting with "=". A line of blanks is not empty here and
        // gets the warning about the missing hyphen.
        if (key_part.empty()) continue;
        if (key_part.find('-') == std::string_view::npos) {
            out.warnings.push_back("Tag " + std::string(key_part) +
                                   " not saved, because it's invalid. All tags should follow "
                                   "the format of group-tag");
            continue;
        }
        const std::string key(trim(key_part));
        // "wim-a" gives "off", but "wim-a=" gives an empty value. Only the first "=" separates, so
        // "wim-a=b=c" has the value "b=c".
        const std::string value =
            equals == std::string_view::npos ? "off" : std::string(trim(line.substr(equals + 1)));
        try {
            // The scratch document serves only as a check: what it accepts is collected in
            // `out.tags`, and what it refuses becomes a warning.
            scratch.set("Tags", key, value);
        } catch (const conf::FormatError& error) {
            out.warnings.push_back("Tag " + key + " not saved: " + error.what());
            continue;
        }
        // The search keeps the order of first appearance: a-b=1, c-d=2, a-b=3 gives a-b=3, then
        // c-d=2.
        auto same = std::find_if(out.tags.begin(), out.tags.end(),
                                 [&](const auto& entry) { return entry.first == key; });
        if (same != out.tags.end())
            same->second = value;
        else
            out.tags.emplace_back(key, value);
    }
    return out;
}

// ------------------------------------------------------------------ lanes filter

LanesFilter split_lanes(std::string_view text) {
    if (trim(text).empty()) return std::nullopt;
    std::vector<std::string> lanes;
    // The untrimmed text is split, so "1  2" gives "1", "" and "2". Keeping the empty text lets
    // join_lanes give back both blanks, and it also matches a vehicle whose lane is empty.
    for (std::string_view lane : split(text, ' ')) lanes.emplace_back(lane);
    return lanes;
}

std::string join_lanes(const LanesFilter& filter) {
    std::string text;
    if (!filter) return text;
    for (std::size_t i = 0; i < filter->size(); ++i) {
        if (i > 0) text += ' ';
        text += (*filter)[i];
    }
    return text;
}

bool lane_listed(const LanesFilter& filter, std::string_view lane) {
    if (!filter) return true;
    return std::find(filter->begin(), filter->end(), lane) != filter->end();
}

}  // namespace helpers::frame_rules
