/*
 * Tests whether texts are whole numbers, decimals, ports, number lists or dotted addresses, and
 * converts between such texts and TOML values. The shape of a text is checked by hand before
 * std::from_chars converts it, because from_chars is content with a valid beginning and takes no
 * plus sign. The character tests and from_chars ignore the locale, so the same text gives the same
 * answer everywhere. type_by_trial goes from text to value and value_text goes back;
 * default_keeps_text runs both to see whether a text survives the round trip.
 */
#include "helpers/validators.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include "helpers/text_forms.h"

namespace helpers::validators {

namespace {

// Plain comparisons rather than std::isspace, which depends on the locale and is undefined for
// negative char values.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

using text_forms::equals_ignoring_case;

// Removes one sign at most: "--5" becomes "-5", which the digit tests then refuse.
std::string_view drop_sign(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    return text;
}

bool is_special_float_word(std::string_view text) {
    return equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity") ||
           equals_ignoring_case(text, "nan");
}

// Digits, an optional point, digits (one digit at least), then an optional exponent.
bool is_plain_decimal(std::string_view text) {
    std::size_t i = 0;
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." does not.
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t exp_start = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        // An exponent needs a digit of its own: "1e" and "1e+" are refused.
        if (i == exp_start) return false;
    }
    return i == text.size();
}

// Whether a decimal number that does not fit a double is too large (rather than too small):
// the position of its first significant digit relative to the point, plus its exponent.
bool overflows(std::string_view body) {
    // Expects an unsigned text that passed is_plain_decimal. For "1e400" the first digit is at
    // position 1, and 1 + 400 > 0 means too large. For "0.001e-400" it is at position -2, and -2 -
    // 400 means too small.
    const std::size_t e = body.find_first_of("eE");
    const std::string_view mantissa = body.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view exp_text = body.substr(e + 1);
        const bool negative = !exp_text.empty() && exp_text.front() == '-';
        exp_text = drop_sign(exp_text);
        // Exponents are clamped: anything this far out is decided by its sign alone.
        for (char c : exp_text) {
            // The clamp also keeps the product within long long, however many digits the exponent
            // has.
            exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000'000LL);
        }
        if (negative) exponent = -exponent;
    }
    const std::size_t point = mantissa.find('.');
    const std::size_t int_len = point == std::string_view::npos ? mantissa.size() : point;
    long long first_significant = 0;  // decimal position of the first non-zero digit
    long long position = static_cast<long long>(int_len);
    for (char c : mantissa) {
        if (c == '.') continue;
        if (c != '0') {
            first_significant = position;
            break;
        }
        --position;
    }
    return first_significant + exponent > 0;
}

}  // namespace

// Returns at least one part: an empty text gives one empty part, and "1,,2" gives three parts. The
// parts are views into `text`, so its characters must outlive them.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t pos = text.find(sep, start);
        if (pos == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

std::string_view strip_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

bool is_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

// Tests the shape alone, at any length; whether the number fits 64 bits is decided by
// parse_whole_number. " +5 " passes, "+ 5" does not.
bool is_whole_number(std::string_view text) { return is_digits(drop_sign(strip_blanks(text))); }

std::optional<std::int64_t> parse_whole_number(std::string_view text) {
    if (!is_whole_number(text)) return std::nullopt;
    std::string_view body = strip_blanks(text);
    // from_chars reads a minus sign but not a plus. The check above guarantees a digit, so front()
    // has something to read.
    if (body.front() == '+') body.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // A number beyond 64 bits ends here: 9223372036854775808 is a whole number by shape but yields
    // nothing.
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return value;
}

bool is_decimal_number(std::string_view text) {
    const std::string_view body = drop_sign(strip_blanks(text));
    return is_special_float_word(body) || is_plain_decimal(body);
}

std::optional<double> parse_decimal_number(std::string_view text) {
    if (!is_decimal_number(text)) return std::nullopt;
    std::string_view body = strip_blanks(text);
    const bool negative = body.front() == '-';
    // The sign is taken off and multiplied back in later, which also turns "-0" into negative
    // zero.
    body = drop_sign(body);
    const double sign = negative ? -1.0 : 1.0;
    if (is_special_float_word(body)) {
        return equals_ignoring_case(body, "nan") ? std::numeric_limits<double>::quiet_NaN()
                                                 : sign * std::numeric_limits<double>::infinity();
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // from_chars reports too large and too small alike and leaves value unchanged, so overflows()
    // has to tell them apart: "-1e400" becomes minus infinity, "1e-400" becomes zero.
    if (ec == std::errc::result_out_of_range) {
        return overflows(body) ? sign * std::numeric_limits<double>::infinity() : sign * 0.0;
    }
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return sign * value;
}

// An empty text passes, and so do blanks around the number; a number beyond 64 bits does not.
bool valid_int(std::string_view text) {
    return text.empty() || parse_whole_number(text).has_value();
}

// Checks the shape without converting, so "nan", "inf" and "1e999" pass.
bool valid_float(std::string_view text) { return text.empty() || is_decimal_number(text); }

bool valid_port(std::string_view text) {
    // Stricter than the number tests above: no sign, no blanks, not empty.
    if (!is_digits(text)) return false;
    const std::size_t first = text.find_first_not_of('0');
    if (first == std::string_view::npos) return true;  // all zeros
    const std::string_view significant = text.substr(first);
    // At most five digits reach from_chars, so the value fits an int and its result needs no
    // check. Leading zeros do not count towards the five: "000080" is port 80.
    if (significant.size() > 5) return false;
    int value = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), value);
    return value <= 65535;
}

bool valid_list(std::string_view text) {
    for (std::string_view element : split(text, ',')) {
        // Empty elements are allowed, so "", "1,,2" and a trailing comma pass.
        if (element.empty()) continue;
        std::string_view digits = element;
        if (digits.front() == '-') digits.remove_prefix(1);
        // The digit test refuses the blanks and plus signs that parse_whole_number would accept,
        // so "1, 2" fails; the second test adds the 64-bit range.
        if (!is_digits(digits) || !parse_whole_number(element)) return false;
    }
    return true;
}

bool valid_ip(std::string_view text, bool allow_empty) {
    if (allow_empty && text.empty()) return true;
    // An empty part, as in "1..2.3", is still counted here and then refused because it holds no
    // number.
    const std::vector<std::string_view> parts = split(text, '.');
    if (parts.size() != 4) return false;
    return std::all_of(parts.begin(), parts.end(), [](std::string_view part) {
        // A part too long for 64 bits is far above 255 as well.
        const auto value = parse_whole_number(part);
        return value.has_value() && *value >= 0 && *value <= 255;
    });
}

namespace toml = vorpel_helpers::toml;

// The order of the trials matters: "5" is also a valid decimal and would become a double if that
// were tried first.
toml::Value type_by_trial(std::string_view text) {
    if (is_whole_number(text)) {
        if (const auto whole = parse_whole_number(text)) return *whole;
        // A whole number beyond 64 bits stays text, since reading it as a double would lose
        // digits.
        return std::string(text);
    }
    if (const auto decimal = parse_decimal_number(text)) return *decimal;
    const std::vector<std::string_view> parts = split(text, ',');
    if (parts.size() >= 2) {
        toml::Array numbers;
        for (std::string_view part : parts) {
            const auto whole = parse_whole_number(part);
            // One part that is not a whole number keeps the entire text as it is: "1.5,2" is a
            // string, while "1, 2" becomes the array 1, 2.
            if (!whole) return std::string(text);
            numbers.push_back(*whole);
        }
        return numbers;
    }
    return std::string(text);
}

// True when typing the default would lose its exact text. "abc" stays a string and "007" would
// come back as "7", so both give true; "12" comes back unchanged and gives false. An empty default
// or one that is not a string gives false.
bool default_keeps_text(const toml::Value& default_value) {
    if (!default_value.is_string() || default_value.as_string().empty()) return false;
    const std::string& text = default_value.as_string();
    const toml::Value typed = type_by_trial(text);
    return typed.is_string() || value_text(typed) != text;
}

std::string value_text(const toml::Value& value) {
    switch (value.type()) {
        case toml::Type::String:
            // Returned bare, without the quotes of TOML notation.
            return value.as_string();
        case toml::Type::Boolean:
            return text_forms::bool_text(value.as_bool());
        // Joined with commas and no blanks, a form type_by_trial can split again. Nested arrays
        // run together: [[1, 2], 3] gives "1,2,3".
        case toml::Type::Array: {
            std::string joined;
            bool first = true;
            for (const toml::Value& item : value.as_array()) {
                if (!first) joined += ",";
                joined += value_text(item);
                first = false;
            }
            return joined;
        }
        default:
            // Numbers, dates and tables: their TOML notation.
            return toml::write_value(value);
    }
}

}  // namespace helpers::validators
