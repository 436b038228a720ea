// The ordered TOML model: table operations, value equality, parsing into source order with its
// fault kinds, and the writer's forms and round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "vorpel_helpers/toml/document.h"

namespace toml = vorpel_helpers::toml;
using toml::Array;
using toml::DateTime;
using toml::Table;
using toml::Value;

namespace {

// Same values, same order of keys at every level, same inline flags.
void expect_same_shape(const Value& a, const Value& b, const std::string& where = "$") {
    // An ASSERT in a void helper returns from this call only, so the caller carries on. It still
    // guards the accessors below, which need both sides to have the same type.
    ASSERT_EQ(a.type(), b.type()) << where;
    if (a.is_table()) {
        EXPECT_EQ(a.as_table().is_inline(), b.as_table().is_inline()) << where;
        // Comparing the ordered key lists first also ensures that at(key) below finds its key in
        // b.
        ASSERT_EQ(a.as_table().keys(), b.as_table().keys()) << where;
        for (const auto& [key, value] : a.as_table()) {
            expect_same_shape(value, b.as_table().at(key), where + "." + key);
        }
    } else if (a.is_array()) {
        ASSERT_EQ(a.as_array().size(), b.as_array().size()) << where;
        for (std::size_t i = 0; i < a.as_array().size(); ++i) {
            expect_same_shape(a.as_array()[i], b.as_array()[i],
                              where + "[" + std::to_string(i) + "]");
        }
    } else {
        // Uses the model's ==, under which NaN differs from itself, so a document compared here
        // must not contain NaN. The type check above already rules out integer 2 against float
        // 2.0.
        EXPECT_TRUE(a == b) << where << ": " << toml::write_value(a) << " vs "
                            << toml::write_value(b);
    }
}

// Writes, reads back and compares strictly. The model's == alone would not do, as it ignores key
// order and inline flags.
void expect_round_trip(const toml::Document& doc) {
    const std::string text = toml::write(doc);
    toml::Document back;
    ASSERT_NO_THROW(back = toml::parse(text)) << text;
    expect_same_shape(Value(Table(doc)), Value(Table(back)));
}

}  // namespace

TEST(TomlTable, KeepsOrderAppendsReplacesInPlaceAndErases) {
    Table t;
    t.append("z", 1);
    t.append("a", 2);
    t.append("m", 3);
    EXPECT_EQ(t.keys(), (std::vector<std::string>{"z", "a", "m"}));

    // A refused append must also leave the first value in place, which the next line checks.
    EXPECT_THROW(t.append("a", 9), toml::DuplicateKeyError);
    EXPECT_EQ(t.at("a").as_integer(), 2);

    // set replaces a held key where it stands and puts a new one at the end, so "a" stays second
    // while "new" comes last.
    t.set("a", "text");
    t.set("new", true);
    EXPECT_EQ(t.keys(), (std::vector<std::string>{"z", "a", "m", "new"}));
    EXPECT_EQ(t.at("a").as_string(), "text");

    // The result says whether the key was there, so erasing it again gives false instead of
    // throwing.
    EXPECT_TRUE(t.erase("z"));
    EXPECT_FALSE(t.erase("z"));
    EXPECT_EQ(t.find("z"), nullptr);
    EXPECT_THROW(t.at("z"), toml::KeyNotFoundError);
    EXPECT_THROW(t.at("m").as_string(), toml::TypeError);
    // What a file's content causes is a runtime error for the command boundaries.
    EXPECT_THROW(t.at("z"), std::runtime_error);
    EXPECT_THROW(t.at("m").as_string(), std::runtime_error);
    EXPECT_EQ(t.keys(), (std::vector<std::string>{"a", "m", "new"}));
    // Erasing "z" moves the later entries forward. Lookups must still land on their own values
    // afterwards, here and for "m" below.
    EXPECT_EQ(t.at("new"), Value(true));
    // An erased key has lost its old place: setting it again puts it last, not back at the front.
    t.set("z", 4);
    EXPECT_EQ(t.keys(), (std::vector<std::string>{"a", "m", "new", "z"}));
    EXPECT_EQ(t.at("m"), Value(3));

    // Changes to the copy must not reach the original. After "a" is erased from the copy, the copy
    // still finds "z" and the original still finds "a".
    Table copy = t;
    copy.erase("a");
    EXPECT_EQ(copy.at("z"), Value(4));
    EXPECT_EQ(t.at("a"), Value("text"));
    copy.clear();
    EXPECT_FALSE(copy.contains("m"));
    // If clear left any trace of the old "m" in the lookup, this append would throw as a
    // duplicate.
    copy.append("m", 1);
    EXPECT_EQ(copy.keys(), (std::vector<std::string>{"m"}));
}

TEST(TomlTable, LargeTablesParseCompareAndMergeInLinearTime) {
    // A text holding fifty thousand keys in one table: key lookups that walk the list
    // would take minutes here.
    std::string text = "[t]\n";
    // Walking a list would take about 25,000 steps for an average key, or some 1.25 billion
    // comparisons for a single pass over all of them.
    for (int i = 0; i < 50000; ++i) {
        text += "k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    }
    const toml::Document doc = toml::parse(text);
    const Table& t = doc.at("t").as_table();
    ASSERT_EQ(t.size(), 50000u);
    EXPECT_EQ(t.at("k49999"), Value(49999));

    // Each set meets a key that is already there, so this exercises lookup and replacement in
    // place. The comparison afterwards looks every key up once more.
    Table merged = t;
    for (const auto& [key, value] : t) {
        merged.set(key, value);
    }
    EXPECT_TRUE(merged == t);
}

TEST(TomlEquality, FollowsTheLibraryRule) {
    // Converted to double, 2^63-1 rounds up to 2^63, and 2^53+1 rounds to 2^53. Equality that went
    // through double would therefore accept both pairs, so the rows with these values expect
    // false.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const double two63 = 9223372036854775808.0;
    const std::int64_t p53 = std::int64_t{1} << 53;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The second argument of Table marks it as inline, which equality ignores. The two offset
    // date-times are equal because 00:32 at -07:00 is 07:32 in UTC, while a local time never
    // equals an offset one.
    const struct {
        Value a;
        Value b;
        bool equal;
        const char* why;
    } cases[] = {
        {2, 2.0, true, "integer and float by value"},
        {2.0, 2, true, "either order"},
        {-0.0, 0, true, "negative zero"},
        {2, 2.5, false, "fraction"},
        {"5", 5, false, "text never equals a number"},
        {true, 1, false, "boolean never equals a number"},
        {false, 0.0, false, "boolean never equals a float"},
        {true, true, true, "booleans"},
        {"abc", "ABC", false, "texts are case-sensitive"},
        {big, two63, false, "2^63-1 would equal 2^63 through double"},
        {p53 + 1, static_cast<double>(p53), false, "2^53+1 would equal 2^53 through double"},
        {p53, static_cast<double>(p53), true, "2^53 exactly"},
        {nan, nan, false, "not-a-number"},
        {Array{1, 2}, Array{1.0, 2}, true, "arrays element by element"},
        {Array{1, 2}, Array{2, 1}, false, "arrays in order"},
        {Array{1}, Array{1, 1}, false, "array length"},
        {Table{{"a", 1}, {"b", 2}}, Table{{"b", 2}, {"a", 1}}, true, "tables in any key order"},
        {Table{{"a", 1}}, Table({{"a", 1}}, true), true, "standard and inline tables"},
        {Table{{"a", 1}}, Table{{"a", 1}, {"b", 2}}, false, "extra key"},
        {Table{{"n", Table{{"x", 1}}}}, Table{{"n", Table{{"x", 2}}}}, false, "nested values"},
        {DateTime::parse("1979-05-27T07:32:00Z"), DateTime::parse("1979-05-27T00:32:00-07:00"),
         true, "offset date-times as instants"},
        {DateTime::parse("1979-05-27T07:32:00.5"), DateTime::parse("1979-05-27 07:32:00.500"), true,
         "local date-times by fields"},
        {DateTime::parse("1979-05-27T07:32:00"), DateTime::parse("1979-05-27T07:32:00Z"), false,
         "local and offset kinds differ"},
        {DateTime::parse("1979-05-27"), "1979-05-27", false, "date and text"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.why;
    }
}

TEST(TomlParse, KeepsSourceOrderAndMarksInlineTables) {
    const toml::Document doc = toml::parse(
        "zeta = 1\nalpha = 2\n"
        "[b]\nz = 1\ny.x = 2\nw = { q = 1, p = { o = 2 } }\n"
        "[a]\n[[c]]\nk = 1\n[[c]]\nk = 2\n");
    // Tables and arrays of tables take the place of their first mention, so the second [[c]] adds
    // an item to "c" and no new key.
    EXPECT_EQ(doc.keys(), (std::vector<std::string>{"zeta", "alpha", "b", "a", "c"}));
    const Table& b = doc.at("b").as_table();
    // The dotted key y.x creates "y" at the place where it stands, between "z" and "w".
    EXPECT_EQ(b.keys(), (std::vector<std::string>{"z", "y", "w"}));
    EXPECT_FALSE(b.is_inline());
    // Only braces make a table inline. One made by a dotted key is a standard table, and the
    // writer may give it another form.
    EXPECT_FALSE(b.at("y").as_table().is_inline());
    EXPECT_TRUE(b.at("w").as_table().is_inline());
    EXPECT_EQ(b.at("w").as_table().keys(), (std::vector<std::string>{"q", "p"}));
    EXPECT_TRUE(b.at("w").as_table().at("p").as_table().is_inline());
    EXPECT_TRUE(doc.at("c").as_array().is_array_of_tables());
}

TEST(TomlParse, TellsFaultKindsApart) {
    using Kind = toml::ParseError::Kind;
    // The kind depends on where reading stops: "[a" followed by a newline meets a wrong character,
    // while an open array or string runs out of text. Duplicates include reopening a table made by
    // dotted keys and extending an inline one. The last number exceeds 2^63-1, so it is well
    // formed but cannot be held.
    const struct {
        const char* text;
        Kind kind;
    } cases[] = {
        {"a = 1\nb = 2 x", Kind::UnexpectedCharacter},
        {"x = @", Kind::UnexpectedCharacter},
        {"[a\n", Kind::UnexpectedCharacter},
        {"[a]\n[a]", Kind::DuplicateKey},
        {"a = 1\na = 2", Kind::DuplicateKey},
        {"a.b = 1\n[a.b]", Kind::DuplicateKey},
        {"a = {b = 1}\na.c = 2", Kind::DuplicateKey},
        {"a = [1, 2", Kind::UnexpectedEnd},
        {"a = \"abc", Kind::UnexpectedEnd},
        {"a = 1__2", Kind::Other},
        {"a = 99999999999999999999", Kind::Other},
    };
    for (const auto& c : cases) {
        try {
            toml::parse(c.text);
            // Reached only when parse returns, which means that the bad text was accepted.
            ADD_FAILURE() << "parsed: " << c.text;
        } catch (const toml::ParseError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.text << " -> " << e.what();
            // Lines count from 1, so zero would mean that the error carries no position.
            EXPECT_GT(e.line(), 0u) << c.text;
        }
    }
}

TEST(TomlParse, RefusesNestingBeyondAnyRealDocumentInsteadOfOverflowingTheStack) {
    const auto dotted = [](std::size_t parts) {
        std::string out = "k";
        for (std::size_t i = 1; i < parts; ++i) {
            out += ".k";
        }
        return out;
    };
    // Has only 100 pairs of braces, but each holds a key of ten parts. One brace table and nine
    // tables from the dotted key make ten levels per step, 1,000 in all, so counting braces alone
    // would miss the depth.
    std::string nested_inline = "a = ";
    for (int i = 0; i < 100; ++i) {
        nested_inline += "{ " + dotted(10) + " = ";
    }
    nested_inline += "1" + std::string(100, '}');
    // The last text starts with a byte order mark, which must not hide the header from the depth
    // check. Its header and its key stay below 512 parts each, but together they make 400 + 399 =
    // 799 tables.
    for (const std::string& text :
         {"[" + dotted(20000) + "]\nx = 1\n", "[[" + dotted(20000) + "]]\n",
          dotted(20000) + " = 1\n", nested_inline,
          "\xEF\xBB\xBF[" + dotted(400) + "]\n" + dotted(400) + " = 1\n"}) {
        // Only the start of the text goes into the message, as some of these run to tens of
        // thousands of characters.
        EXPECT_THROW(toml::parse(text), toml::ParseError) << text.substr(0, 40);
    }
    // Odd text in a header is left to the parser's own fault, promptly.
    for (const char* text : {"[a#b]", "[a=b]\n", "[a{\n", "[a\r\n", "[\"a", "['''"}) {
        EXPECT_THROW(toml::parse(text), toml::ParseError) << text;
    }
    // Deep but real nesting still parses; dots in texts and comments count for nothing.
    const std::string deep = "[" + dotted(100) + "]\nx = " + std::string(200, '[') +
                             std::string(200, ']') + "\ns = \"" + std::string(2000, '.') + "\" # " +
                             std::string(2000, '.') + "\nm = '''\n" + dotted(2000) + "'''\n";
    // The header gives 100 levels and the brackets 200 more: 300 in total and 200 within one
    // value, both inside the limits. The long runs of dots sit in a string, a comment and a
    // multi-line string, where they are not key separators.
    EXPECT_NO_THROW(toml::parse(deep));
}

namespace {

// Zero times gives an empty string, which dotted_key(1) relies on to return just "k". dotted_key
// needs at least one part, since parts - 1 is unsigned and would wrap at zero.
std::string repeat(std::string_view part, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += part;
    }
    return out;
}

// "k.k.k" with `parts` parts.
std::string dotted_key(std::size_t parts) { return "k" + repeat(".k", parts - 1); }

// Read, written (in a form that holds `written`), read again: the same document and text.
void expect_reads_back_as_written(const std::string& text, const std::string& written) {
    toml::Document doc;
    ASSERT_NO_THROW(doc = toml::parse(text));
    const std::string out = toml::write(doc);
    // An empty `written` is found at position 0, so cases that leave it empty pass this check
    // whatever the form.
    EXPECT_NE(out.find(written), std::string::npos) << out.substr(0, 200);
    toml::Document back;
    ASSERT_NO_THROW(back = toml::parse(out)) << out.substr(0, 200);
    EXPECT_TRUE(back == doc);
    // == above ignores key order and inline flags. Writing again and comparing the text also
    // catches a change in those that shows in the output.
    EXPECT_EQ(toml::write(back), out);
    // Checks only that the sorted form can be read, not that it gives an equal document.
    EXPECT_NO_THROW(toml::parse(toml::write(doc, {.sort_keys = true})));
}

void expect_refused(const std::string& text, const std::string& description) {
    try {
        toml::parse(text);
        ADD_FAILURE() << "read";
    } catch (const toml::ParseError& e) {
        // The full description is compared because there are two limits, and the kind is Other for
        // both. Only the text tells which one was hit.
        EXPECT_EQ(e.description(), description);
        EXPECT_EQ(e.kind(), toml::ParseError::Kind::Other);
    }
}

}  // namespace

TEST(TomlParse, NestingLimitsHoldAlikeForEveryFormAndWhatIsReadWritesBack) {
    // A table or array under a top-level key is at level 1, each key part or array item below
    // adds one. Within one value (an array or an inline table, with the tables its dotted keys
    // make) the writer puts every table in braces, so the tables and arrays there nest no
    // deeper than the parser reads braces and brackets. Each limit is met exactly, then passed.
    const std::string too_deep = "Tables or arrays are nested deeper than 512 levels.";
    const std::string too_deep_in_value =
        "Tables or arrays are nested deeper than 255 levels within one value.";
    // The innermost {} counts as a level, so braces(3) gives "{ k = { k = {} } }". That is why the
    // prefix is repeated levels - 1 times.
    const auto braces = [](std::size_t levels) {
        return repeat("{ k = ", levels - 1) + "{}" + repeat(" }", levels - 1);
    };
    // brackets(2, "1") gives "[[1]]". The inner text adds no level unless it is itself an array or
    // a table.
    const auto brackets = [](std::size_t levels, std::string_view inner) {
        return repeat("[", levels) + std::string(inner) + repeat("]", levels);
    };
    // Three levels each: the array, its table and the table the dotted key makes.
    const auto mixed = [](std::size_t units, std::string_view inner) {
        // 85 units make 3 * 85 = 255 levels, exactly the limit. Putting "[]" inside instead of 1
        // adds the one level that breaks it.
        return repeat("[{ k.k = ", units) + std::string(inner) + repeat(" }]", units);
    };
    // [[k]], [[k.k]], ...: two levels each, the array and its table.
    const auto table_arrays = [](std::size_t count) {
        std::string out;
        for (std::size_t i = 1; i <= count; ++i) {
            out += "[[" + dotted_key(i) + "]]\nn = " + std::to_string(i) + "\n";
        }
        return out;
    };
    // The last part of a key adds a level only if it holds a table or an array. So dotted_key(513)
    // = 1 makes 512 tables and fits, while a header of 513 parts does not. A header of 300 parts
    // with a key of 212 parts holding {} gives 300 + 211 + 1 = 512. An array of tables spends two
    // levels on its last part, so 511 parts is its longest header.
    const struct {
        std::string what;
        std::string text;
        std::string refusal;  // empty: read, and written back in a form that reads again
        std::string written;  // a part of the written text that shows its form
    } cases[] = {
        {"dotted key in an inline table", "[t]\nd = { " + dotted_key(255) + " = 1 }\n", "",
         "d = { k = { k = "},
        {"dotted key in an inline table, one more", "[t]\nd = { " + dotted_key(256) + " = 1 }\n",
         too_deep_in_value, ""},
        {"dotted key of 300 parts in an inline table", "[t]\nd = { " + dotted_key(300) + " = 1 }\n",
         too_deep_in_value, ""},
        {"inline tables in braces", "d = " + braces(255) + "\n", "", ""},
        {"inline tables in braces, one more", "d = " + braces(256) + "\n", too_deep_in_value, ""},
        {"arrays", "a = " + brackets(255, "1") + "\n", "", ""},
        {"arrays, one more", "a = " + brackets(256, "") + "\n", too_deep_in_value, ""},
        {"arrays, one more with a value inside", "a = " + brackets(256, "1") + "\n",
         too_deep_in_value, ""},
        {"arrays of inline tables with dotted keys", "a = " + mixed(85, "1") + "\n", "",
         "a = [{ k = { k = [{ k = { k = "},
        {"arrays of inline tables with dotted keys, one more", "a = " + mixed(85, "[]") + "\n",
         too_deep_in_value, ""},
        {"table header", "[" + dotted_key(512) + "]\nx = 1\n", "", ""},
        {"table header, one more", "[" + dotted_key(513) + "]\n", too_deep, ""},
        {"top-level dotted key", dotted_key(513) + " = 1\n", "", ""},
        {"top-level dotted key, one more", dotted_key(514) + " = 1\n", too_deep, ""},
        {"dotted key under a header",
         "[" + dotted_key(300) + "]\n" + dotted_key(212) + " = {}\nx = 1\n", "", ""},
        {"dotted key under a header, one more",
         "[" + dotted_key(300) + "]\n" + dotted_key(213) + " = {}\n", too_deep, ""},
        {"arrays under a header", "[" + dotted_key(400) + "]\nx = " + brackets(112, "1") + "\n", "",
         ""},
        {"arrays under a header, one more",
         "[" + dotted_key(400) + "]\nx = " + brackets(113, "1") + "\n", too_deep, ""},
        {"array of tables", "[[" + dotted_key(511) + "]]\nx = 1\n", "", ""},
        {"array of tables, one more", "[[" + dotted_key(512) + "]]\n", too_deep, ""},
        // The writer may put an array of tables inline (below), so it counts as one value.
        {"arrays of tables in arrays of tables", table_arrays(127), "", ""},
        {"arrays of tables in arrays of tables, one more", table_arrays(128), too_deep_in_value,
         ""},
        {"table header in arrays of tables",
         table_arrays(127) + "[" + dotted_key(128) + "]\nx = 1\n", "", ""},
        {"table header in arrays of tables, one more",
         table_arrays(127) + "[" + dotted_key(129) + "]\n", too_deep_in_value, ""},
        {"array of tables the writer puts inline to keep its place",
         "[[x.y.a]]\n[x.y.a." + dotted_key(253) + "]\n[x]\np = 1\n", "", "y.a = [{ k = { k = "},
        {"array of tables the writer puts inline, one more",
         "[[x.y.a]]\n[x.y.a." + dotted_key(254) + "]\n[x]\np = 1\n", too_deep_in_value, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty refusal marks the cases that must be read, so `written` matters only in this
        // branch.
        if (c.refusal.empty()) {
            expect_reads_back_as_written(c.text, c.written);
        } else {
            expect_refused(c.text, c.refusal);
        }
    }
}

TEST(TomlWriter, WritesFixedFormsAndEscapes) {
    toml::Document doc;
    doc.append("small", 0.00001);
    doc.append("large", 100000.0);
    // A whole float must keep its ".0", or it would come back as an integer and fail the type
    // check in expect_round_trip.
    doc.append("whole", 5.0);
    doc.append("path", "C:\\new\\table");
    doc.append("quote", "say \"hi\"\tnow\n\x01");
    doc.append("plain key", "é");
    // An empty key is allowed but cannot be written bare, so it needs quotes, as does the key with
    // a space above.
    doc.append("", 1);
    doc.append("flags", Array{true, false});
    const std::string text = toml::write(doc);
    EXPECT_EQ(text,
              "small = 1e-05\n"
              "large = 100000.0\n"
              "whole = 5.0\n"
              "path = \"C:\\\\new\\\\table\"\n"
              "quote = \"say \\\"hi\\\"\\tnow\\n\\u0001\"\n"
              "\"plain key\" = \"é\"\n"
              "\"\" = 1\n"
              "flags = [true, false]\n");
    expect_round_trip(doc);
}

TEST(TomlWriter, KeepsOrderWhenTablesStandBeforePlainKeys) {
    // A sub-table before a plain key can only keep its place in dotted form, and an empty one
    // only as {}; an array of tables before the plain keys of its parent goes first.
    toml::Document doc;
    // The returned reference points at the stored table, so the appends below change doc itself.
    // It is not used again after "parent" is appended, so nothing here depends on it surviving
    // that.
    Table& section = doc.append("section", Table()).as_table();
    section.append("first", 1);
    // Under its own [section.sub] header this table would also take in the "last" line that
    // follows it. The dotted lines leave [section] open.
    section.append("sub", Table{{"x", 1}, {"deeper", Table{{"y", 2}}}});
    section.append("last", 2);
    // No plain key follows "tail", so it can have an ordinary header without changing the order.
    section.append("tail", Table{{"t", 3}});
    Table& parent = doc.append("parent", Table()).as_table();
    // Writing [[parent.items]] ahead of [parent] makes a reader create "parent" with "items" as
    // its first key. The later [parent] then adds "after" behind it, which restores the order.
    parent.append("items", Array{Table{{"k", 1}}, Table{{"k", 2}}});
    parent.append("after", "x");
    // With no keys to imply it, the empty table exists in the text only through its header.
    doc.append("empty", Table());

    const std::string text = toml::write(doc);
    EXPECT_EQ(text,
              "[section]\n"
              "first = 1\n"
              "sub.x = 1\n"
              "sub.deeper.y = 2\n"
              "last = 2\n"
              "\n[section.tail]\n"
              "t = 3\n"
              "\n[[parent.items]]\n"
              "k = 1\n"
              "\n[[parent.items]]\n"
              "k = 2\n"
              "\n[parent]\n"
              "after = \"x\"\n"
              "\n[empty]\n");
    // The fixed text above shows the chosen forms. This shows that they bring back the same key
    // order and inline flags.
    expect_round_trip(doc);
}

TEST(TomlWriter, RoundTripsHandWrittenDocuments) {
    // Notations such as 0xff, 1_000 or literal strings need not survive, since the comparison is
    // between the parsed values, their order and their inline flags. The special float here is
    // -inf, which equals itself, so the comparison can handle it.
    const char* texts[] = {
        // inline tables, nested and empty
        "[cam1]\noffset = { 1 = [0, 2], 2 = [5] }\nempty = {}\nlabel = \"Entry\"\n",
        // arrays of tables with sub-tables and nested arrays of tables
        "[[fruit]]\nname = \"apple\"\n[fruit.physical]\ncolor = \"red\"\n[[fruit.variety]]\n"
        "name = \"red delicious\"\n[[fruit]]\nname = \"banana\"\n",
        // dotted keys at the top and inside tables
        "x.y = 1\nx.z = 2\n[t]\na.b.c = 1\nd = 2\n",
        // non-ASCII, escapes, Windows paths, literal strings
        "[s]\nname = \"Ørsted ✓ 日本\"\nwin = 'C:\\new\\folder'\nesc = \"a\\\\b\\\"c\\u00e9\"\n"
        "multi = \"\"\"\nline one\nline two\"\"\"\n",
        // numbers in other notations, special floats, dates
        "[n]\nhex = 0xff\nsep = 1_000\nexp = 1e-7\nbig = 1e300\nninf = -inf\nwhen = "
        "1979-05-27T07:32:00-08:00\nday = 1979-05-27\nat = 07:32:00.999\n",
        // quoted keys
        "[\"a b\".\"c.d\"]\n\"k=v\" = 1\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        toml::Document doc;
        // Parsing is checked first, so a text that the parser refuses is not mistaken for a fault
        // in the writer.
        ASSERT_NO_THROW(doc = toml::parse(text));
        expect_round_trip(doc);
    }
}

TEST(TomlWriter, SortKeysOrdersEveryTable) {
    // The keys start out of order at the top level and inside the inline table, so sorting must
    // reach into braces as well. Plain keys and headers are sorted as separate groups, which keeps
    // "b" out of the tables that follow.
    const toml::Document doc = toml::parse("b = 1\na = { z = 1, y = 2 }\n[d]\nk = 1\n[c]\n");
    EXPECT_EQ(toml::write(doc, {.sort_keys = true}),
              "a = { y = 2, z = 1 }\nb = 1\n\n[c]\n\n[d]\nk = 1\n");
}
