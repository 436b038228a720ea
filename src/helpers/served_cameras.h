#pragma once
// The picture page's served-camera list without windows: module labels separated by single
// blanks, and the operations the pages perform on it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helpers::served_cameras {

// The entries of the list text, split at single blanks; empty pieces hold no entry.
std::vector<std::string> entries(std::string_view text);
// The entries joined by single blanks.
std::string join(const std::vector<std::string>& entries);

// Whether a label can stand in the list (a blank would split it).
bool can_be_entry(std::string_view label);

// `label` at the end of the list: after one blank, or alone in an empty list.
std::string append(std::string_view text, std::string_view label);
// The list without any entry equal to `label`, the others in their order.
std::string remove_all(std::string_view text, std::string_view label);
// The list with every entry equal to `from` replaced by `to`, in place.
std::string replace(std::string_view text, std::string_view from, std::string_view to);

// The camera type of an entry; nothing for an entry that no camera page bears.
using TypeOf = std::function<std::optional<std::string>(const std::string& entry)>;
// The list without the entries whose camera type is `type`; entries without a type stay.
std::string drop_type(std::string_view text, std::string_view type, const TypeOf& type_of);
// The entries whose camera type is `type`, in list order.
std::vector<std::string> of_type(std::string_view text, std::string_view type,
                                 const TypeOf& type_of);

// The camera type a type box stands for: its window name without the leading "type_".
std::string box_type(std::string_view box_name);

}  // namespace helpers::served_cameras
