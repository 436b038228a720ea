#pragma once
// The tag tables of the vehicle list: which vehicle-record tags exist and are shown, how many
// values a multi-valued tag has, and the titles of the list's columns.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "helpers/conf.h"

namespace helpers::vehicle_tags {

using TagTable = helpers::conf::TagTable;  // tag -> shown, in column order
// Tag -> number of values, as text: counts read from ovu.conf are kept as the user wrote them.
using MultiTags = std::vector<std::pair<std::string, std::string>>;
// Column title <-> tag, both directions in one table.
using TagNames = std::vector<std::pair<std::string, std::string>>;

// The tags the program needs of every vehicle, shown or not.
const std::vector<std::string>& essential();

// The default tables of a new ovu.conf.
TagTable default_all_tags();
MultiTags default_multi_tags();
const TagNames& tag_names();

// The placeholder in a title that stands for the value's number.
inline constexpr std::string_view COUNT_PLACEHOLDER = "(n)";

// The column title of a tag: its entry in `names` when there is a non-empty one, else the tag.
std::string title_of(std::string_view tag, const TagNames& names = tag_names());

// The most values of a multi-valued tag the column chooser offers.
inline constexpr int MAX_COUNT = 100;

// The count of `tag` in `multi` as a whole number. A missing count or one that is not a whole
// number is 0, one beyond MAX_COUNT (however many digits it has) is MAX_COUNT, either with a
// warning in the main log.
int count_of(std::string_view tag, const MultiTags& multi);

// The titles of the vehicle list's columns, in column order: one per shown tag, or one per
// value for a title with "(n)" ("axle 1 weight", ..., "axle 8 weight").
std::vector<std::string> column_titles(const TagTable& all_tags, const MultiTags& multi,
                                       const TagNames& names = tag_names());

// The tag of a column header: every run of digits becomes "(n)" and the result is looked up;
// a header without an entry is its own tag.
std::string header_to_tag(std::string_view header, const TagNames& names = tag_names());

// True when the tag name contains a decimal digit.
bool is_nested_tag(std::string_view tag_name);

// Value of `key` in an ordered table, or nullptr.
template <class Table>
const typename Table::value_type::second_type* lookup(const Table& table, std::string_view key) {
    for (const auto& [k, v] : table)
        if (k == key) return &v;
    return nullptr;
}

}  // namespace helpers::vehicle_tags
