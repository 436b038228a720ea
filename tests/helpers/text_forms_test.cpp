/*
 * Pins how numbers, truth values and byte strings turn into text and back, mostly through tables
 * of input and expected result. The parsers return an optional whose empty state means that the
 * text was refused, which is kept apart from extreme but valid input. Formatting and parsing have
 * to agree, so a float written by float_repr() must read back as the same double. The remaining
 * tests cover decimal rounding, UTF-8 checks and repairs, ASCII case folding and the closing of
 * sentences.
 */
#include "helpers/text_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tf = helpers::text_forms;

// The text has the fewest digits that still identify the double, so 0.1 stays short while 0.1 +
// 0.2 needs 17. Fixed form holds from 0.0001 up to just below 1e16; 9999999999999998 is the last
// double before that bound. Outside it an exponent of at least two digits is used, and whole
// numbers in fixed form keep a ".0". These are the forms Python's repr gives.
TEST(TextForms, FloatReprUsesShortestDigitsAndFixedFormBoundaries) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {5.0, "5.0"},
        {100000.0, "100000.0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0.000015, "1.5e-05"},
        {-0.00001, "-1e-05"},
        {123.456, "123.456"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {1.5e300, "1.5e+300"},
        {1e-300, "1e-300"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tf::float_repr(c.value), c.text) << c.text;
    }
}

TEST(TextForms, FloatReprReadsBackExactly) {
    for (const double v : {0.2, 1.0 / 3.0, 2.5e-7, 6.02214076e23, -1234.5678, 1e15 + 0.5}) {
        const auto back = tf::parse_float(tf::float_repr(v));
        ASSERT_TRUE(back.has_value()) << tf::float_repr(v);
        // Compared exactly, without a tolerance: one lost digit would give a neighbouring double.
        EXPECT_EQ(*back, v) << tf::float_repr(v);
    }
}

TEST(TextForms, BoolText) {
    EXPECT_EQ(tf::bool_text(true), "True");
    EXPECT_EQ(tf::bool_text(false), "False");
}

// Blanks around the number, a sign, leading zeros and single underscores between digits are
// accepted. An underscore at either end or a doubled one is not. A number beyond 64 bits, such as
// the maximum plus one, is refused rather than wrapped or clamped.
TEST(TextForms, ParseInt) {
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"12", 12},
        {" -7 ", -7},
        {"+3", 3},
        {"007", 7},
        {"1_000", 1000},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"_1", std::nullopt},
        {"1_", std::nullopt},
        {"1__0", std::nullopt},
        {"0x10", std::nullopt},
        {"12 3", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tf::parse_int(c.text), c.value) << '"' << c.text << '"';
    }
}

// Only a number of the integer form that does not fit is read as a bound.
TEST(TextForms, ParseIntSaturated) {
    // The second row is the number parse_int() refuses; here it becomes the maximum. Likewise, one
    // below the minimum becomes the minimum.
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"42", 42},
        {"9223372036854775808", std::numeric_limits<std::int64_t>::max()},
        {" +1_000_000_000_000_000_000_000 ", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775809", std::numeric_limits<std::int64_t>::min()},
        {"1e30", std::nullopt},
        {"12345678901234567890x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tf::parse_int_saturated(c.text), c.value) << '"' << c.text << '"';
}

// Magnitude is no reason to refuse: 1e999 becomes infinity and 1e-999 becomes zero. Only the form
// is, as with a decimal comma, hexadecimal, an exponent without digits or an underscore next to
// the point.
TEST(TextForms, ParseFloat) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"2.5", 2.5},
        {"-5", -5.0},
        {" 1e-5 ", 1e-5},
        {"1E5", 1e5},
        {".5", 0.5},
        {"5.", 5.0},
        {"+1_0.2_5", 10.25},
        {"1e999", std::numeric_limits<double>::infinity()},
        {"-1e999", -std::numeric_limits<double>::infinity()},
        {"1e-999", 0.0},
        {"Infinity", std::numeric_limits<double>::infinity()},
        {"-inf", -std::numeric_limits<double>::infinity()},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1e", std::nullopt},
        {"abc", std::nullopt},
        {"1,5", std::nullopt},
        {"0x1p3", std::nullopt},
        {"1_.5", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tf::parse_float(c.text), c.value) << '"' << c.text << '"';
    }
    // Kept out of the table because NaN is unequal to itself and the comparison there would fail.
    const auto nan = tf::parse_float("NaN");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

// These exponents may not fit any integer type, so their sign decides between infinity and zero,
// unless the significand is zero, which stays zero. Length alone must not trigger this: an
// exponent of many zeros and a 5 is just 5, and a 1 in the 40th decimal place times 1e40 is
// exactly 1.
TEST(TextForms, ParseFloatDecidesHugeExponentsByTheirSignAndTheSignificand) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1e-99999999999999999999", 0.0},
        {"1e+99999999999999999999", inf},
        {"-1e99999999999999999999", -inf},
        {"0.000001e+99999999999999999999", inf},
        {"123456e-99999999999999999999", 0.0},
        {"0e99999999999999999999", 0.0},
        {"0.000e-99999999999999999999", 0.0},
        {"1e9223372036854775807", inf},
        {"1e-9223372036854775808", 0.0},
        {"1e999999999999999999999999999999999999999999", inf},
        {"000123e-2", 1.23},
        {"0001.5e0003", 1500.0},
        {"1e-0000000000000000000000000000000000000005", 1e-5},
        {"0.0000000000000000000000000000000000000001e+40", 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tf::parse_float(c.text), std::optional<double>(c.value)) << c.text;
    }
    // -0.0 equals 0.0, so an equality check cannot see a lost sign; signbit() can.
    const auto negative_zero = tf::parse_float("-0e99999999999999999999");
    ASSERT_TRUE(negative_zero.has_value());
    EXPECT_EQ(*negative_zero, 0.0);
    EXPECT_TRUE(std::signbit(*negative_zero));
}

// Only values that binary can hold exactly are real ties: 0.125 goes to 0.12 and 0.375 to 0.38,
// both to the even digit. 2.675 is stored slightly below the tie and so goes down to 2.67. Scaling
// by 100 first could round it to 267.5 and give the wrong answer. Negative places round to tens
// and beyond, so 0.5 at -1 is 0.
TEST(TextForms, RoundHalfEvenDecidesOnTheExactBinaryValue) {
    const struct {
        double value;
        int places;
        double expected;
    } cases[] = {
        {0.125, 2, 0.12},  // exact tie: to even
        {0.375, 2, 0.38},  // exact tie: to even
        {2.5, 0, 2.0},       {3.5, 0, 4.0},   {-2.5, 0, -2.0},
        {2.675, 2, 2.67},    // really 2.67499999...
        {1.005, 2, 1.0},     // really 1.00499999...
        {1.2345, 3, 1.234},  // really 1.23449999...
        {12.3456, 2, 12.35}, {1e20, 2, 1e20}, {0.5, -1, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tf::round_half_even(c.value, c.places), c.expected)
            << c.value << " to " << c.places;
    }
    // Infinity passes through unchanged.
    EXPECT_TRUE(std::isinf(tf::round_half_even(std::numeric_limits<double>::infinity(), 2)));
}

TEST(TextForms, Utf8CheckAndLatin1) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80", true},
        {"caf\xe9", false},           // Latin-1
        {"\xc0\xaf", false},          // overlong
        {"\xed\xa0\x80", false},      // surrogate
        {"\xe2\x82", false},          // cut short
        {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tf::is_valid_utf8(c.bytes), c.valid) << c.bytes;
    }
    // The position is that of the first byte of the faulty sequence.
    EXPECT_EQ(tf::invalid_utf8_at("ab\xC3\xA9" "c\xE2\x82"), 5u);
    // The literal is split because a `c` right after \xA9 would be read as another hexadecimal
    // digit of the escape. Positions count bytes: in the line above, the two-byte letter occupies
    // 2 and 3, `c` is 4 and the cut sequence starts at 5.
    EXPECT_EQ(tf::invalid_utf8_at("ab\xC3\xA9" "c"), std::string_view::npos);
    // Each byte from 0x80 up becomes two: 0xE9 gives 0xC3 (0xC0 plus its top two bits) and 0xA9
    // (0x80 plus its low six).
    EXPECT_EQ(tf::latin1_to_utf8("Caf\xe9 \xff"), "Caf\xc3\xa9 \xc3\xbf");
}

// What a text pane is given: a NUL (where the toolkit's text would end) and every byte that
// does not start UTF-8 become U+FFFD, one each; other controls stay.
TEST(TextForms, DisplayableTextReplacesNulAndBytesThatAreNotUtf8) {
    using namespace std::string_literals;
    // U+FFFD in UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    // The inputs are std::string with the `s` suffix where they contain a NUL, since a plain
    // literal would end there. In the cut sequence both leftover bytes and the NUL are replaced
    // separately, giving three marks.
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"line 1\nli\0ne 2\n"s, "line 1\nli" + r + "ne 2\n"},
        {"\0"s, r},
        {"\0\0a\0"s, r + r + "a" + r},
        {"caf\xC3\xA9 \xE2\x9C\x93", "caf\xC3\xA9 \xE2\x9C\x93"},
        {"bad \xff\xfe end", "bad " + r + r + " end"},
        {"cut \xE2\x82\0x"s, "cut " + r + r + r + "x"},  // a sequence a NUL cuts short
        {"\x07\x1b[0m\t\r\n\x7f", "\x07\x1b[0m\t\r\n\x7f"},
    };
    for (const auto& c : cases) EXPECT_EQ(tf::displayable_text(c.bytes), c.shown) << c.bytes;
}

TEST(TextForms, AsciiCaseFoldingLeavesOtherBytesAlone) {
    // The bytes above 0x7F, whether part of UTF-8 or a lone Latin-1 letter, come out unchanged.
    EXPECT_EQ(tf::ascii_lower("Content-TYPE: Text/HTML; \xC3\x84\xC9"),
              "content-type: text/html; \xC3\x84\xC9");
    EXPECT_TRUE(tf::equals_ignoring_case("InFiNiTy", "infinity"));
    // A matching prefix is not enough; the lengths must agree too.
    EXPECT_FALSE(tf::equals_ignoring_case("inf", "infinity"));
    // Only ASCII letters fold, whatever the locale: Latin-1 upper and lower A-umlaut differ.
    EXPECT_FALSE(tf::equals_ignoring_case("\xC4", "\xE4"));
}

// Blanks and line ends at the end are dropped first, then a full stop is added unless the text
// already ends with one, a question mark or an exclamation mark. Empty text stays empty instead of
// becoming a lone full stop.
TEST(TextForms, AReasonBecomesOneSentence) {
    const std::pair<const char*, const char*> cases[] = {
        {"Expected a value at line 1 col 11", "Expected a value at line 1 col 11."},
        {"Its text has no module_type text.", "Its text has no module_type text."},
        {"Why?", "Why?"},
        {"Stop!", "Stop!"},
        {"trailing blank \n", "trailing blank."},
        {"", ""}};
    for (const auto& [reason, sentence] : cases) EXPECT_EQ(tf::as_sentence(reason), sentence);
}
