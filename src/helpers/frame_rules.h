#pragma once
// The rules behind the main window's small dialogs that need no window: site names of service
// addresses, the address check, the texts of the port dialogs, the lines of the tag editor, the
// column chooser's tag groups and the lanes filter of the vehicle list.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "helpers/conf.h"

namespace helpers::frame_rules {

// An address the site-name rule cannot read: not four decimal parts, or a part too long for a
// number.
class SiteNameError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The site name of `ip`: "ZELVO-" + the country code of its third part + "-" + the site
// number (fourth part + 3) / 4 with at least three digits, or "UNKNOWN" when the country table
// has no entry for the third part. Throws SiteNameError for an address it cannot read.
std::string system_from_ip(const helpers::conf::TextTable& countries, std::string_view ip);

// True for a dotted IPv4 address of four decimal parts 0-255 without leading zeros and nothing
// else: the only form the service address takes and the site-name rule can always name.
bool valid_address(std::string_view ip);

// The address part of the IP dialog's text: the text before its first blank (U+0020), the
// whole text without one.
std::string address_part(std::string_view text);

// A remembered entry of the IP dialog: "address (site name)".
std::string cached_entry(std::string_view address, std::string_view site_name);

// The [Cached] pairs sorted stably by site name, compared bytewise.
helpers::conf::TextTable sort_cached(helpers::conf::TextTable cached);

// First character upper case, the rest lower case (ASCII letters only).
std::string capitalise(std::string_view text);

// The port dialog's caption ("Output port") and the status bar label of a port ("Comm." for the
// communication port, else the capitalised key).
std::string port_caption(std::string_view port_type);
std::string port_label(std::string_view port_type);

// ------------------------------------------------------------------ column chooser

// Group and name of a tag, split at its first hyphen; nothing for a text without a hyphen.
std::optional<std::pair<std::string, std::string>> split_tag(std::string_view tag);

// The fixed tags, always shown.
bool is_fixed_tag(std::string_view tag);

// Label and window name of a group's box: "WIM tags" and "groupBoxWim" for the group "wim".
std::string group_box_label(std::string_view group);
std::string group_box_name(std::string_view group);

// The spin control's value of a count: clamped into the control's range 0 to
// vehicle_tags::MAX_COUNT.
int spin_value(int count);

// ------------------------------------------------------------------ tag editor

// The editor's text of a [Tags] section: "key = value\n" per key in order; a valueless key
// shows the value "None"; a percent sign is shown doubled, as the file holds it.
std::string tags_text(const helpers::conf::Table& tags);

// The [Tags] entries the editor's text gives, in order, with the warnings for skipped lines.
struct TagLines {
    helpers::conf::TextTable tags;
    std::vector<std::string> warnings;
};

// Reads the editor's text line by line: split at the first "="; an empty key part is skipped
// silently; a key part without a hyphen is skipped with a warning quoting it as typed; key and
// value are trimmed, a line without "=" gives "off"; a later duplicate replaces the value in
// place. A line the settings file cannot hold as written (a key with ":" or starting with "#",
// ";" or "[", a value with a lone "%") is skipped with a warning naming it and why.
TagLines parse_tag_lines(std::string_view text);

// ------------------------------------------------------------------ lanes filter

// The lanes a vehicle must be on to be listed; no value: every vehicle is listed.
using LanesFilter = std::optional<std::vector<std::string>>;

// The filter the filter window's text gives: no filter for a text without a non-blank
// character, else the text split at every single blank (" "), empty texts included.
LanesFilter split_lanes(std::string_view text);

// The text the filter window shows for a filter: its lanes joined by single blanks.
std::string join_lanes(const LanesFilter& filter);

// Whether a vehicle on `lane` is listed: always without a filter, else only when the lane text
// equals one of the filter's texts exactly.
bool lane_listed(const LanesFilter& filter, std::string_view lane);

}  // namespace helpers::frame_rules
