/*
 * Covers the checks behind typed input fields and the conversion of field text into TOML values.
 * The valid_ functions only answer whether a text is acceptable, the parse_ functions return the
 * number or an empty optional, and type_by_trial picks the value type a text reads as. value_text
 * goes the other way, and default_keeps_text decides when a field must stay text. Most tests are
 * tables of texts with expected results, so a rule is changed by editing its rows.
 */
#include "helpers/validators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace v = helpers::validators;

namespace {

struct Case {
    std::string text;
    bool valid;
};

// Takes a plain function pointer, so it only suits checks with a single argument; valid_ip has a
// second one and gets its own loop.
void expect_cases(const char* what, bool (*check)(std::string_view),
                  const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(check(c.text), c.valid) << what << " of \"" << c.text << "\"";
    }
}

// Too large for a 64-bit integer, which ends at 19 digits, but still within the range of a double.
// The integer and decimal checks therefore disagree on it.
const std::string nines30(30, '9');

TEST(Validators, WholeNumbersOfTheIntField) {
    // An empty field is valid but one with only blanks is not. Blanks may surround the number but
    // not split sign and digits, and both ends of the 64-bit range are included.
    expect_cases("int", v::valid_int,
                 {{"", true},
                  {"42", true},
                  {"-7", true},
                  {"+7", true},
                  {" 42 ", true},
                  {"9223372036854775807", true},
                  {"-9223372036854775808", true},
                  // Beyond 64 bits a module table cannot hold the number.
                  {nines30, false},
                  {"9223372036854775808", false},
                  {"4.2", false},
                  {"abc", false},
                  {" ", false},
                  {"-", false},
                  {"- 7", false},
                  {"1e3", false},
                  {"1_000", false}});
}

TEST(Validators, DecimalNumbers) {
    // Size is no reason for refusal: 1e999 is valid and reads as infinity. A dot needs a digit on
    // at least one side, and an exponent needs digits of its own.
    expect_cases(
        "float", v::valid_float,
        {{"", true},          {"3", true},      {"-0.5", true},  {".5", true},   {"5.", true},
         {"1e3", true},       {"2.5E-3", true}, {"1e999", true}, {"nan", true},  {"inf", true},
         {"-Infinity", true}, {" +1.5 ", true}, {nines30, true}, {"1,5", false}, {"abc", false},
         {".", false},        {"e5", false},    {"1e", false},   {"1e+", false}, {" ", false},
         {"infinit", false},  {"1.2.3", false}});
}

TEST(Validators, Ports) {
    // Stricter than the number fields: empty text, signs and blanks are all refused. The value
    // decides, not the length, so 65535 behind eleven zeros passes while 65536 fails.
    expect_cases("port", v::valid_port,
                 {{"", false},
                  {"0", true},
                  {"80", true},
                  {"00080", true},
                  {"65535", true},
                  {"0000000000065535", true},
                  {"65536", false},
                  {"-1", false},
                  {"+80", false},
                  {" 80", false},
                  {"8 0", false},
                  {std::string(20, '9'), false}});
}

TEST(Validators, ListsOfWholeNumbers) {
    // Empty items are tolerated, even at the end, but blanks and plus signs are not. type_by_trial
    // draws the line elsewhere: it reads "1, 2" as a list and leaves "1," as text.
    expect_cases("list", v::valid_list,
                 {{"", true},
                  {"1,2,3", true},
                  {"-1,2", true},
                  {"1,,2", true},
                  {"1,2,", true},
                  {"1, 2", false},
                  {"+1", false},
                  {"1.5", false},
                  {"-", false},
                  {"--5", false},
                  {nines30, false}});
}

TEST(Validators, Ipv4Addresses) {
    // Each part is read as a decimal number from 0 to 255, so leading zeros, a blank in front and
    // a plus sign pass. Exactly four parts are required.
    const std::vector<Case> strict = {{"1.2.3.4", true},
                                      {"001.002.003.004", true},
                                      {" 1.2.3.4", true},
                                      {"+1.2.3.4", true},
                                      {"1.2.3", false},
                                      {"1.2.3.4.5", false},
                                      {"1.2.3.", false},
                                      {"1.2.3.256", false},
                                      {"-1.2.3.4", false},
                                      {"1.2.3.a", false},
                                      {"", false},
                                      {" ", false},
                                      {"1.2.3." + nines30, false}};
    for (const Case& c : strict) EXPECT_EQ(v::valid_ip(c.text, false), c.valid) << c.text;
    EXPECT_TRUE(v::valid_ip("", true));
    // The flag admits only the truly empty text; a blank is still no address.
    EXPECT_FALSE(v::valid_ip(" ", true));
    EXPECT_TRUE(v::valid_ip("10.0.0.1", true));
}

TEST(Validators, ParsesNumbersAsTheFieldsShowThem) {
    // A leading zero does not mean octal, in which 08 would be invalid.
    EXPECT_EQ(v::parse_whole_number(" 08 "), 8);
    EXPECT_EQ(v::parse_whole_number("+7"), 7);
    EXPECT_EQ(v::parse_whole_number("-9223372036854775808"), INT64_MIN);
    EXPECT_FALSE(v::parse_whole_number("9223372036854775808"));
    EXPECT_EQ(v::parse_decimal_number("1.50"), 1.5);
    EXPECT_EQ(v::parse_decimal_number(" +5. "), 5.0);
    EXPECT_EQ(v::parse_decimal_number("-.25e1"), -2.5);
    EXPECT_EQ(v::parse_decimal_number("1e999"), INFINITY);
    EXPECT_EQ(v::parse_decimal_number("-1e999"), -INFINITY);
    // Too small a number becomes zero, whereas too large a one above becomes infinity; neither
    // yields an empty optional.
    EXPECT_EQ(v::parse_decimal_number("0.0000001e-999"), 0.0);
    EXPECT_EQ(v::parse_decimal_number("-INFINITY"), -INFINITY);
    // NaN is unequal to itself, so it cannot be checked with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(*v::parse_decimal_number("NaN")));
    EXPECT_FALSE(v::parse_decimal_number("e5"));
}

}  // namespace

namespace {

namespace toml = vorpel_helpers::toml;

TEST(TypingByTrial, TextsBecomeTheValuesTheyRead) {
    // Whole numbers are tried before decimals, or 12 would become a float. A list needs whole
    // numbers throughout, so "1.5,2" stays text. Digits too long for an integer stay text as well
    // instead of losing precision as a float.
    const std::vector<std::pair<std::string, toml::Value>> cases = {
        {"12", 12},
        {"08", 8},
        {" -3 ", -3},
        {"1.50", 1.5},
        {"1e3", 1000.0},
        {"-inf", -INFINITY},
        {"1,2", toml::Array{1, 2}},
        {"1, 2", toml::Array{1, 2}},
        {"-1,+2,3", toml::Array{-1, 2, 3}},
        {"abc", "abc"},
        {"0x10", "0x10"},
        {"true", "true"},
        {"1.2.3", "1.2.3"},
        {"a,b", "a,b"},
        {"1,", "1,"},
        {"1.5,2", "1.5,2"},
        {nines30, nines30},  // no 64-bit integer holds it; the digits stay
    };
    for (const auto& [text, expected] : cases) {
        const toml::Value got = v::type_by_trial(text);
        // The type is checked on its own, so that an integer where a float is expected is reported
        // as such.
        EXPECT_EQ(got.type(), expected.type()) << text;
        EXPECT_TRUE(got == expected) << text;
    }
    EXPECT_TRUE(std::isnan(v::type_by_trial("nan").as_float()));
}

TEST(TypingByTrial, ShownValuesTypeBackToThemselves) {
    const std::vector<std::pair<toml::Value, std::string>> cases = {
        {"text", "text"},           {42, "42"},          {2.0, "2.0"},
        {1e-05, "1e-05"},           {true, "True"},      {false, "False"},
        {toml::Array{1, 2}, "1,2"}, {toml::Array{}, ""}, {100000.0, "100000.0"},
    };
    // The float 2.0 is shown with its decimal part because "2" would type back as an integer.
    for (const auto& [value, text] : cases) EXPECT_EQ(v::value_text(value), text);
    // Booleans are left out of this round trip, since type_by_trial does not produce them: the
    // text true stays text.
    for (const toml::Value& value : {toml::Value(toml::Array{1, -2, 3}), toml::Value(7),
                                     toml::Value(0.5), toml::Value(1e-05)}) {
        EXPECT_TRUE(v::type_by_trial(v::value_text(value)) == value) << v::value_text(value);
    }
}

TEST(TypingByTrial, OnlyPlainlyTextDefaultsKeepAFieldText) {
    // A text default keeps its field as text when typing would change it: 0123 would become 123
    // and 1.50 would become 1.5. Texts such as 9092 or 0.5 survive typing unchanged and so do not,
    // nor do empty texts or defaults that are no text at all.
    const std::vector<std::pair<toml::Value, bool>> cases = {
        {"COM5", true},      {"0123", true},  {"08", true}, {"1.50", true},
        {"127.0.0.1", true}, {"9092", false}, {"", false},  {"0.5", false},
        {"1,2", false},      {9092, false},   {1.5, false}, {true, false},
    };
    for (const auto& [value, keeps] : cases) {
        EXPECT_EQ(v::default_keeps_text(value), keeps) << toml::write_value(value);
    }
}

}  // namespace
