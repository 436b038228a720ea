/*
 * Converts numbers to and from text, and checks, repairs and recases byte strings. The number
 * readers share one pattern: strip blanks, copy the accepted characters without underscores into a
 * clean string, insist that the whole text was used, then let from_chars do the conversion. The
 * UTF-8 functions all rest on invalid_utf8_at, which finds the next bad byte; the repairing ones
 * loop over it. No state is kept between calls.
 */
#include "helpers/text_forms.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace helpers::text_forms {

namespace {

std::string_view strip(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    // A text of blanks alone gives an empty view, which the number readers then refuse for having
    // no digits.
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Copies a run of digits with single underscores between digits into `out`; returns the number
// of characters consumed, or npos when an underscore is misplaced.
std::size_t take_digits(std::string_view text, std::size_t pos, std::string& out) {
    // A misplaced underscore simply ends the run: "1__2" appends "1" and returns 1. The callers
    // notice the characters left over and refuse the text, so each of them must compare its final
    // position with the text's length.
    const std::size_t start = pos;
    while (pos < text.size()) {
        if (is_digit(text[pos])) {
            out += text[pos++];
        } else if (text[pos] == '_' && pos > start && is_digit(text[pos - 1]) &&
                   pos + 1 < text.size() && is_digit(text[pos + 1])) {
            ++pos;
        } else {
            break;
        }
    }
    return pos - start;
}

}  // namespace

std::string float_repr(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // Shortest round-trip digits in scientific form, then laid out as fixed or exponent form.
    std::array<char, 64> buf{};
    // For 1234.5 this writes "1.2345e+03", which is taken apart into the digits "12345" and the
    // exponent 3. Asking for the scientific form every time means one layout to parse, whatever
    // the magnitude.
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
    const std::string_view sci(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    const std::size_t e_pos = sci.find('e');
    std::string_view mantissa = sci.substr(0, e_pos);
    int exponent = 0;
    const std::string_view exp_text = sci.substr(e_pos + 1);
    // from_chars does not accept a leading plus, so it is stepped over.
    std::from_chars(exp_text.data() + (exp_text[0] == '+' ? 1 : 0),
                    exp_text.data() + exp_text.size(), exponent);

    std::string sign;
    // The sign is kept apart so that the layout below counts digits only. It is read from the
    // text, not by comparing the value with 0, so negative zero comes out as "-0.0".
    if (!mantissa.empty() && mantissa[0] == '-') {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.') {
            digits += c;
        }
    }

    // 0.0001 has exponent -4 and stays fixed, while 0.00001 has -5 and becomes "1e-05"; at the
    // other end 1e16 becomes "1e+16".
    if (exponent < -4 || exponent >= 16) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1) {
            out += "." + digits.substr(1);
        }
        const int magnitude = exponent < 0 ? -exponent : exponent;
        out += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10) {
            out += '0';
        }
        return out + std::to_string(magnitude);
    }
    std::string out = sign;
    if (exponent < 0) {
        // Exponent -4 with the digit "1" puts three zeros after the point: "0.0001".
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        // The exponent plus one is the number of digits before the point. For 100000.0 the digits
        // are just "1" and int_len is 6, so five zeros and ".0" are added; for 1234.5 int_len is 4
        // and the point falls inside the digits.
        const auto int_len = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= int_len) {
            out += digits + std::string(int_len - digits.size(), '0') + ".0";
        } else {
            out += digits.substr(0, int_len) + "." + digits.substr(int_len);
        }
    }
    return out;
}

std::string bool_text(bool value) { return value ? "True" : "False"; }

namespace {

// Serves both public integer readers; they differ only in what happens to a well-formed number
// that does not fit in 64 bits. A plus is dropped because from_chars refuses one, while a minus is
// passed on so that the lowest value, which has no positive counterpart, can be read.
std::optional<std::int64_t> read_int(std::string_view text, bool saturate) {
    text = strip(text);
    std::string clean;
    std::size_t pos = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        if (text[0] == '-') {
            clean += '-';
        }
        pos = 1;
    }
    const std::size_t taken = take_digits(text, pos, clean);
    // Refuses a text without digits, such as "-", and one with anything after them, such as "12x".
    if (taken == 0 || pos + taken != text.size()) {
        return std::nullopt;
    }
    std::int64_t out = 0;
    const auto res = std::from_chars(clean.data(), clean.data() + clean.size(), out);
    // The form has been checked by now, so out of range can only mean too large or too small, and
    // the sign picks the bound.
    if (saturate && res.ec == std::errc::result_out_of_range) {
        return clean[0] == '-' ? std::numeric_limits<std::int64_t>::min()
                               : std::numeric_limits<std::int64_t>::max();
    }
    if (res.ec != std::errc() || res.ptr != clean.data() + clean.size()) {
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::optional<std::int64_t> parse_int(std::string_view text) { return read_int(text, false); }

std::optional<std::int64_t> parse_int_saturated(std::string_view text) {
    return read_int(text, true);
}

namespace {

// An exponent's value, held within +-kExponentCap. Texts are capped far below a billion digits,
// so beyond that bound only the exponent's sign can decide whether a value is zero or infinite,
// and no sum with a digit position can overflow.
constexpr long long kExponentCap = 1'000'000'000'000LL;

long long saturated_exponent(std::string_view signed_digits) {
    const bool negative = !signed_digits.empty() && signed_digits.front() == '-';
    long long value = 0;
    for (const char c : signed_digits) {
        if (c < '0' || c > '9') continue;
        // Capping at each step keeps the product near ten times the cap at most, far inside long
        // long, however many digits follow. The sign character is skipped by the digit test above.
        value = std::min(value * 10 + (c - '0'), kExponentCap);
    }
    return negative ? -value : value;
}

}  // namespace

// The sign is taken off first and put back at the end, so everything between works on a magnitude
// and "-0" still gives negative zero. The special words are tried before the digits.
std::optional<double> parse_float(std::string_view text) {
    text = strip(text);
    bool negative = false;
    std::size_t pos = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        pos = 1;
    }
    const std::string_view body = text.substr(pos);
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    if (equals_ignoring_case(body, "nan")) {
        return negative ? -std::numeric_limits<double>::quiet_NaN()
                        : std::numeric_limits<double>::quiet_NaN();
    }

    std::string clean;
    std::size_t i = 0;
    const std::size_t int_digits = take_digits(body, i, clean);
    i += int_digits;
    std::size_t frac_digits = 0;
    if (i < body.size() && body[i] == '.') {
        clean += '.';
        ++i;
        frac_digits = take_digits(body, i, clean);
        i += frac_digits;
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, a lone "." does not.
    if (int_digits == 0 && frac_digits == 0) {
        return std::nullopt;
    }
    long long exponent = 0;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        clean += 'e';
        ++i;
        std::string exp_text;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
            exp_text += body[i];
            ++i;
        }
        const std::size_t exp_digits = take_digits(body, i, exp_text);
        // An "e" must be followed by at least one digit, so "1e" and "1e+" are refused.
        if (exp_digits == 0) {
            return std::nullopt;
        }
        i += exp_digits;
        clean += exp_text;
        // Kept beside the text only for the out-of-range case below; from_chars reads the exponent
        // from the clean string itself.
        exponent = saturated_exponent(exp_text);
    }
    if (i != body.size()) {
        return std::nullopt;
    }

    double out = 0.0;
    const auto res = std::from_chars(clean.data(), clean.data() + clean.size(), out);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small gives zero, as reading a float does everywhere.
        // The decimal magnitude is where the first significant digit stands, plus the exponent.
        long long magnitude = 0;
        bool found = false;
        // The count of digits before the point or the exponent; with neither present the search
        // gives npos, and the minimum turns that into the full length.
        const std::size_t int_len = std::min(clean.find_first_of(".e"), clean.size());
        long long place = static_cast<long long>(int_len);
        for (const char c : clean) {
            if (c == 'e') {
                break;
            }
            if (c == '.') {
                continue;
            }
            // place drops by one for each leading zero. "1e400" finds its digit at place 1, and 1
            // + 400 is positive, so the result is infinite. "0.001e-400" finds it at place -2, and
            // -2 - 400 is negative, so the result is zero.
            if (c != '0') {
                found = true;
                magnitude = place;
                break;
            }
            --place;
        }
        // Without a nonzero digit the value is zero, whatever the exponent says.
        out = (found && magnitude + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (res.ec != std::errc() || res.ptr != clean.data() + clean.size()) {
        return std::nullopt;
    }
    return negative ? -out : out;
}

// Rounds by writing the value with the wanted number of places and reading that text back. With 0
// places, 2.5 gives 2 and 3.5 gives 4.
double round_half_even(double value, int places) {
    if (!std::isfinite(value)) {
        return value;
    }
    if (places < 0) {
        places = 0;
    }
    // Beyond 340 places every double is already exact.
    if (places > 340) {
        return value;
    }
    // to_chars with a precision rounds the exact binary value, exact ties to even.
    std::string buf(static_cast<std::size_t>(places) + 400, '\0');
    // The 400 spare characters hold the sign, the point and the up to 309 digits a double can have
    // before the point, so the text fits.
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, places);
    double out = 0.0;
    std::from_chars(buf.data(), res.ptr, out);
    return out;
}

// Decodes one sequence at a time and, on a fault, returns the position of its lead byte, not of
// the byte that broke it. The repairing functions count on this to resume one byte further on.
std::size_t invalid_utf8_at(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The high bits of the lead byte give the length, and its low bits start the code point. A
        // continuation byte with no lead before it matches none of the patterns and is refused.
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return i;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes would be
        // read.
        if (i + len > text.size()) {
            return i;
        }
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                return i;
            }
            // Each continuation byte adds six bits: C3 A9 starts with 3 and gives 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        static constexpr unsigned min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it is refused as
        // overlong.
        if (cp < min_for_len[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return i;
        }
        i += len;
    }
    return std::string_view::npos;
}

bool is_valid_utf8(std::string_view text) {
    return invalid_utf8_at(text) == std::string_view::npos;
}

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

void append_valid_utf8(std::string& out, std::string_view bytes) {
    for (std::size_t bad = invalid_utf8_at(bytes); bad != std::string_view::npos;
         bad = invalid_utf8_at(bytes)) {
        out += bytes.substr(0, bad);
        out += REPLACEMENT;
        // Only the one bad byte is dropped, and the bytes after it are judged afresh: E2 82 41
        // gives two replacements and then "A".
        bytes.remove_prefix(bad + 1);
    }
    out += bytes;
}

}  // namespace

std::string valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    append_valid_utf8(out, bytes);
    return out;
}

std::string displayable_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Piece by piece between NULs, each search starting where the last one stopped.
    for (;;) {
        const std::size_t nul = bytes.find('\0');
        // Cutting at a NUL cannot split a valid sequence, as no byte of a longer one is zero. With
        // no NUL left, npos makes substr take the whole rest.
        append_valid_utf8(out, bytes.substr(0, nul));
        if (nul == std::string_view::npos) break;
        out += REPLACEMENT;
        bytes.remove_prefix(nul + 1);
    }
    return out;
}

std::string latin1_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // The top two bits go into the first byte and the low six into the second: E9 becomes
            // C3 A9. No character needs more than two bytes, so the reserved size is enough.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lower(c);
    return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    // Given both ends, std::equal also compares lengths, so a text never matches a mere prefix of
    // itself.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lower(x) == lower(y); });
}

std::string as_sentence(std::string text) {
    const auto end = text.find_last_not_of(" \t\r\n");
    // Trailing blanks go first, so "done " becomes "done." and a stop followed by a newline is
    // still seen. A text of blanks alone becomes empty and gets no stop.
    text.erase(end == std::string::npos ? 0 : end + 1);
    if (!text.empty() && text.back() != '.' && text.back() != '!' && text.back() != '?')
        text += '.';
    return text;
}

}  // namespace helpers::text_forms
