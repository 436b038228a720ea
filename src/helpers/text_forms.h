#pragma once
// The fixed text forms in which configuration files, the service and the user see values:
// floats written with the shortest digits that read back to the same number ("1e-05",
// "100000.0"), booleans as "True"/"False" where a text wants them, rounding with ties to even.
// Everything here is independent of the process locale (the GUI sets one).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace helpers::text_forms {

// Shortest text that reads back as the same double. Fixed-point with at least one digit after
// the point for zero and magnitudes in [1e-4, 1e16); otherwise a mantissa, "e", a sign and at
// least two exponent digits. "inf", "-inf", "nan" for the special values.
std::string float_repr(double value);

// "True" or "False".
std::string bool_text(bool value);

// The integer of a text: blanks around it, an optional sign, decimal digits with single
// underscores between digits. Empty when the text is not such a number or does not fit.
std::optional<std::int64_t> parse_int(std::string_view text);

// The same, but a number of that form beyond the 64-bit range is read as the nearest bound, for
// counts that only need to know a value is too large.
std::optional<std::int64_t> parse_int_saturated(std::string_view text);

// The float of a text: blanks around it, an optional sign, then digits with an optional point
// and exponent (single underscores between digits allowed), or "inf"/"infinity"/"nan" in any
// letter case. Empty when the text is not such a number.
std::optional<double> parse_float(std::string_view text);

// `value` rounded to `places` decimal places, an exact tie going to the even digit. The
// decision is made on the exact binary value (2.675 is slightly below the tie and gives 2.67).
// `places` below 0 counts as 0; infinities and not-a-number come back unchanged.
double round_half_even(double value, int places);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values beyond
// U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Position of the first byte that does not start a well-formed UTF-8 sequence, or npos.
std::size_t invalid_utf8_at(std::string_view bytes);

// `bytes` with every byte that does not start well-formed UTF-8 replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

// `bytes` as a text pane can hold it whole: every byte that does not start well-formed UTF-8,
// and every NUL (the toolkit's text ends at one), shown as U+FFFD; the rest unchanged.
std::string displayable_text(std::string_view bytes);

// The UTF-8 form of Latin-1 bytes.
std::string latin1_to_utf8(std::string_view bytes);

// `text` with the ASCII letters A-Z in lower case and every other byte as it was. Unlike
// std::tolower it does not follow the locale.
std::string ascii_lower(std::string_view text);

// True when both texts are the same but for the letter case of ASCII letters.
bool equals_ignoring_case(std::string_view a, std::string_view b);

// A reason as a sentence of its own, for a message that goes on after it: a full stop added
// unless the text already ends in one (or in "!" or "?"). Failures of libraries often end
// without one ("... at line 1 col 11").
std::string as_sentence(std::string text);

}  // namespace helpers::text_forms
