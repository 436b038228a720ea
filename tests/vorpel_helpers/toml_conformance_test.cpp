// Every valid case of the TOML conformance suite must survive parse -> model -> our writer ->
// parse with the same values, kinds and order, and its values must match the suite's JSON.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "helpers/text_forms.h"
#include "support/test_paths.h"
#include "vorpel_helpers/toml/document.h"

namespace toml = vorpel_helpers::toml;
namespace fs = std::filesystem;

namespace {

// ---- a reader for the suite's tagged JSON, straight into the model

class JsonReader {
  public:
    // Keeps a view, not a copy, so the text must outlive the reader. The call below reads within
    // one full expression, where a temporary argument is still alive.
    explicit JsonReader(std::string_view text) : text_(text) {}

    // Reads one value and then allows nothing but whitespace up to the end, so two values in a row
    // are refused.
    toml::Value read() {
        toml::Value v = value();
        skip();
        if (pos_ != text_.size()) {
            fail("trailing text");
        }
        return v;
    }

  private:
    // Callers rely on this not returning: value() goes on past its check for '{' without a branch
    // of its own. The position is a byte offset into the text.
    [[noreturn]] void fail(const std::string& what) {
        throw std::runtime_error("JSON: " + what + " at " + std::to_string(pos_));
    }
    void skip() {
        while (pos_ < text_.size() &&
               std::string_view(" \t\r\n").find(text_[pos_]) != std::string_view::npos) {
            ++pos_;
        }
    }
    // Skips whitespace first, so callers need not. At the end of string() the closing quote or the
    // end of the text is already at pos_, so no character of the string is lost.
    void expect(char c) {
        skip();
        if (pos_ >= text_.size() || text_[pos_] != c) {
            fail(std::string("expected ") + c);
        }
        ++pos_;
    }
    // Puts the high bits into a lead byte and six bits into each byte after it. U+00E9 takes the
    // two-byte branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
    static void append_utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    unsigned hex4() {
        const unsigned v =
            static_cast<unsigned>(std::stoul(std::string(text_.substr(pos_, 4)), nullptr, 16));
        pos_ += 4;
        return v;
    }
    std::string string() {
        expect('"');
        std::string out;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            char c = text_[pos_++];
            if (c != '\\') {
                // Bytes outside escapes are copied as they are, so UTF-8 in the file passes
                // through unchanged.
                out += c;
                continue;
            }
            c = text_[pos_++];
            switch (c) {
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned cp = hex4();
                    if (cp >= 0xD800 && cp < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
                        pos_ += 2;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (hex4() - 0xDC00);
                    }
                    append_utf8(out, cp);
                    break;
                }
                // The quote, the backslash and the slash stand for themselves after a backslash.
                default:
                    out += c;
            }
        }
        expect('"');
        return out;
    }
    // Descends recursively through arrays and objects. Bare numbers, true, false and null end in
    // fail(), because the suite writes each leaf as an object holding strings.
    toml::Value value() {
        skip();
        if (text_[pos_] == '"') {
            return string();
        }
        if (text_[pos_] == '[') {
            ++pos_;
            toml::Array out;
            skip();
            // The empty array needs its own exit, since the loop below starts by reading an item.
            if (text_[pos_] == ']') {
                ++pos_;
                return out;
            }
            for (;;) {
                out.push_back(value());
                skip();
                if (text_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                expect(']');
                return out;
            }
        }
        if (text_[pos_] != '{') {
            fail("expected object or array");
        }
        ++pos_;
        toml::Table out;
        skip();
        if (text_[pos_] == '}') {
            ++pos_;
            return out;
        }
        for (;;) {
            std::string key = string();
            expect(':');
            // append throws on a key the table already holds, so a repeated JSON key ends the read
            // instead of replacing the earlier value.
            out.append(key, value());
            skip();
            if (text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            expect('}');
            break;
        }
        // Runs once the members are complete, so inner objects have already become plain values
        // when the outer one is looked at.
        return tagged(out);
    }
    // {"type": ..., "value": ...} is a leaf; anything else stays a table.
    static toml::Value tagged(toml::Table t) {
        const toml::Value* type = t.find("type");
        const toml::Value* value = t.find("value");
        if (t.size() != 2 || type == nullptr || value == nullptr || !type->is_string() ||
            !value->is_string()) {
            return t;
        }
        const std::string& kind = type->as_string();
        const std::string& text = value->as_string();
        if (kind == "string") {
            return text;
        }
        if (kind == "integer") {
            return *helpers::text_forms::parse_int(text);
        }
        if (kind == "float") {
            return *helpers::text_forms::parse_float(text);
        }
        if (kind == "bool") {
            return text == "true";
        }
        // The kind is not passed on: offset date-times, local ones, dates and times are told apart
        // from the text alone.
        return toml::DateTime::parse(text);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// ---- strict comparison: same kinds, floats bit for bit (any NaN matches any NaN), tables in
// the same key order when `ordered`, the same inline flags when `flags`.

::testing::AssertionResult identical(const toml::Value& a, const toml::Value& b, bool ordered,
                                     bool flags, const std::string& where);

::testing::AssertionResult identical_tables(const toml::Table& a, const toml::Table& b,
                                            bool ordered, bool flags, const std::string& where) {
    if (flags && a.is_inline() != b.is_inline()) {
        return ::testing::AssertionFailure() << where << ": inline flag differs";
    }
    // Keys are unique within a table, so equal sizes plus finding each key of a in b proves that
    // both hold the same keys. The loop then needs no second pass from b's side.
    if (a.size() != b.size()) {
        return ::testing::AssertionFailure()
               << where << ": " << a.size() << " keys vs " << b.size();
    }
    if (ordered && a.keys() != b.keys()) {
        return ::testing::AssertionFailure() << where << ": key order differs";
    }
    for (const auto& entry : a) {
        const toml::Value* other = b.find(entry.key);
        if (other == nullptr) {
            return ::testing::AssertionFailure() << where << ": missing key " << entry.key;
        }
        // The path grows on the way down, so a failure names its place, such as "$.a.b[0]".
        auto r = identical(entry.value, *other, ordered, flags, where + "." + entry.key);
        if (!r) {
            return r;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult identical(const toml::Value& a, const toml::Value& b, bool ordered,
                                     bool flags, const std::string& where) {
    // Must come first: the accessors below assume that both sides have one type, and the model's
    // own == would let integer 2 equal float 2.0.
    if (a.type() != b.type()) {
        return ::testing::AssertionFailure()
               << where << ": " << toml::type_name(a.type()) << " vs " << toml::type_name(b.type());
    }
    bool same = true;
    switch (a.type()) {
        case toml::Type::Float:
            // NaN never equals itself, so it needs its own test. 0.0 == -0.0 holds, so the sign
            // bit is compared to notice a lost minus.
            same = (std::isnan(a.as_float()) && std::isnan(b.as_float())) ||
                   (a.as_float() == b.as_float() &&
                    std::signbit(a.as_float()) == std::signbit(b.as_float()));
            break;
        case toml::Type::DateTime:
            // The model's == accepts two offset date-times that name the same instant, so the
            // texts are compared instead.
            same = a.as_datetime().text() == b.as_datetime().text();
            break;
        case toml::Type::Array:
            // Checked before the loop, which indexes b by the length of a.
            if (a.as_array().size() != b.as_array().size()) {
                return ::testing::AssertionFailure() << where << ": array sizes differ";
            }
            for (std::size_t i = 0; i < a.as_array().size(); ++i) {
                auto r = identical(a.as_array()[i], b.as_array()[i], ordered, flags,
                                   where + "[" + std::to_string(i) + "]");
                if (!r) {
                    return r;
                }
            }
            return ::testing::AssertionSuccess();
        case toml::Type::Table:
            return identical_tables(a.as_table(), b.as_table(), ordered, flags, where);
        default:
            same = a == b;
    }
    if (!same) {
        return ::testing::AssertionFailure()
               << where << ": " << toml::write_value(a) << " vs " << toml::write_value(b);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(TomlConformance, EveryValidCaseRoundTripsWithValuesAndOrder) {
    const fs::path dir = ovu_test::shared_testdata_dir() / "toml-test" / "valid";
    // The cases sit beside the repository, as CI lays it out. There they must be found, or the
    // round trip would go untested while the run still reports success; a plain clone without
    // them skips the test and says so.
    if (!fs::is_directory(dir)) {
        // getenv gives null for an unset variable, so that is tested before a string is built from
        // it. FAIL and GTEST_SKIP both return from the test here.
        const char* ci = std::getenv("CI");
        if (ci != nullptr && std::string(ci) == "true") {
            FAIL() << "conformance cases not found at " << dir;
        }
        GTEST_SKIP() << "conformance cases not found at " << dir;
    }
    int cases = 0;
    for (const auto& file : fs::recursive_directory_iterator(dir)) {
        if (file.path().extension() != ".toml") {
            continue;
        }
        ++cases;
        const std::string name = fs::relative(file.path(), dir).string();
        SCOPED_TRACE(name);
        const std::string source = ovu_test::read_file(file.path());
        toml::Document first;
        // A failed assertion returns from the whole test, so the first case that does not parse
        // ends the run. Later mismatches are only recorded and the loop goes on.
        ASSERT_NO_THROW(first = toml::parse(source));

        fs::path json_path = file.path();
        json_path.replace_extension(".json");
        // A case without a JSON file skips the value check but still goes through the round trip.
        if (fs::exists(json_path)) {
            const toml::Value expected = JsonReader(ovu_test::read_file(json_path)).read();
            // Order and inline flags are left out here, because the JSON reader builds its tables
            // by plain append and knows nothing of braces. The round trip below checks both.
            EXPECT_TRUE(identical(toml::Value(toml::Table(first)), expected, false, false, "$"));
        }

        const std::string written = toml::write(first);
        toml::Document second;
        // Caught by hand so that the failure can show the written text and the remaining cases
        // still run.
        try {
            second = toml::parse(written);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "written text does not parse: " << e.what() << "\n" << written;
            continue;
        }
        EXPECT_TRUE(identical(toml::Value(toml::Table(first)), toml::Value(toml::Table(second)),
                              true, true, "$"))
            << "source:\n"
            << source << "\nwritten:\n"
            << written;
    }
    // Without this, a directory that exists but holds no cases would pass.
    EXPECT_GT(cases, 0);
}
