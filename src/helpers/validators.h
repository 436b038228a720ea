#pragma once
// Grammars of the typed text fields of module pages: what a whole number, a decimal number, a
// port, a list of whole numbers and an IPv4 address look like. The pages colour their fields by
// these answers, and the module table types a field's text by them, so both agree.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vorpel_helpers/toml/document.h"

namespace helpers::validators {

// The text without the blanks (space, tab, line breaks) around it.
std::string_view strip_blanks(std::string_view text);

// Blanks around, an optional sign, then one or more decimal digits; nothing else.
bool is_whole_number(std::string_view text);

// A whole number that also fits a signed 64-bit integer (what a module table can hold).
std::optional<std::int64_t> parse_whole_number(std::string_view text);

// Blanks around, an optional sign, then digits with an optional decimal point (at least one
// digit) and an optional exponent, or one of inf, infinity, nan in any letter case.
bool is_decimal_number(std::string_view text);

// The value of a decimal number; a value beyond the floating-point range reads as infinity
// (or zero when it is too small).
std::optional<double> parse_decimal_number(std::string_view text);

// The parts of `text` between the separators, empty ones included ("" gives one empty part).
std::vector<std::string_view> split(std::string_view text, char sep);

// One or more ASCII digits and nothing else.
bool is_digits(std::string_view text);

// Validity of the typed fields; each answers for the whole text of a field.
bool valid_int(std::string_view text);    // empty, or a whole number in the 64-bit range
bool valid_float(std::string_view text);  // empty, or a decimal number
bool valid_port(std::string_view text);   // digits only, 0 to 65535; never empty
bool valid_list(std::string_view text);   // comma-separated, each empty or -?digits
bool valid_ip(std::string_view text, bool allow_empty);  // four whole numbers 0..255

// The module-table value of a text entry's text, the first that fits: an integer, a float, an
// array of at least two comma-separated integers, else the text unchanged. A whole number
// beyond 64 bits stays text, so no digit is lost.
vorpel_helpers::toml::Value type_by_trial(std::string_view text);

// Whether a field whose default is `default_value` keeps its text in the module table instead
// of being typed by trial. Only a default that is plainly a text says so: one that types by
// trial to a text ("COM5") or that typing would change ("0123"). An empty default says nothing
// (pages empty their defaults, a port among them), and a text default that reads back as the
// same number ("9092") marks a number setting written as text.
bool default_keeps_text(const vorpel_helpers::toml::Value& default_value);

// A value as a text entry shows it: texts unchanged, numbers in their fixed text forms,
// booleans True/False, arrays as their items joined by commas ("1,2"), which type_by_trial
// reads back to the same array.
std::string value_text(const vorpel_helpers::toml::Value& value);

}  // namespace helpers::validators
