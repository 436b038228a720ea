#include "helpers/filter_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fr = helpers::filter_rules;
using vorpel_helpers::xml::ElementTree;

namespace {

const std::string ANPR = "<element not_sibling_of=\"wim\">anpr</element>";
const std::string LWH = "<element not_sibling_of=\"wim\">lwh</element>";
const std::string DEFAULTS = ANPR + "\n" + LWH + "\n";

TEST(FilterRules, RuleLinesOfBothForms) {
    struct Case {
        fr::Rule rule;
        std::string v4, v5;
    };
    const std::vector<Case> cases = {
        {{"anpr", "not_sibling_of", "wim"}, ANPR, "anpr,wim,not_sibling_of"},
        {{"anpr", "is_sibling_of", "wim"},
         "<element is_sibling_of=\"wim\">anpr</element>",
         "anpr,wim,is_sibling_of"},
        {{"anpr", "", ""}, "<element>anpr</element>", "anpr,,"},
        {{"a/b", "", ""}, "<element>a/b</element>", "a/b,,"},
        // Outside ASCII: numeric character references (the writer picks hex in attributes).
        {{"v\xC3\xA9hicule", "is_sibling_of", "\xC3\xA9"},
         "<element is_sibling_of=\"&#xE9;\">v&#233;hicule</element>",
         "v\xC3\xA9hicule,\xC3\xA9,is_sibling_of"},
        // Markup in a tag is escaped, never taken for markup.
        {{"<x>&", "", ""}, "<element>&lt;x&gt;&amp;</element>", "<x>&,,"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fr::rule_line_v4(c.rule), c.v4) << c.rule.tag;
        EXPECT_EQ(fr::rule_line_v5(c.rule), c.v5) << c.rule.tag;
    }
}

TEST(FilterRules, ListsSplitAtLineEndsAndDropTheLastPiece) {
    EXPECT_EQ(fr::rule_lines(""), std::vector<std::string>{});
    EXPECT_EQ(fr::rule_lines(DEFAULTS), (std::vector<std::string>{ANPR, LWH}));
    EXPECT_EQ(fr::rule_lines("a,,\nb,,"), std::vector<std::string>{"a,,"});  // no line end: no rule
    EXPECT_EQ(fr::join_lines({}), "");
    EXPECT_EQ(fr::join_lines({ANPR, LWH}), DEFAULTS);
}

TEST(FilterRules, AddingInForm4RewritesEveryLineAsItsElement) {
    const fr::Rule rule{"anpr", "is_sibling_of", "wim"};
    const std::string added = "<element is_sibling_of=\"wim\">anpr</element>\n";
    struct Case {
        std::string list, expected;
    };
    const std::vector<Case> cases = {
        {"", added},
        {DEFAULTS, DEFAULTS + added},
        {added, added + added},  // duplicates are added again
        // Lines added while the form was 5 are read as the rules they describe.
        {"anpr,wim,not_sibling_of\nlwh,,\n", ANPR + "\n<element>lwh</element>\n" + added},
        // A form-4 line keeps its references and is written in the same form.
        {"<element>v&#233;</element>\n", "<element>v&#233;</element>\n" + added},
    };
    for (const Case& c : cases) EXPECT_EQ(fr::add_rule_v4(c.list, rule), c.expected) << c.list;
    EXPECT_EQ(fr::add_rule_v4(DEFAULTS, {"lwh", "", ""}), DEFAULTS + "<element>lwh</element>\n");
}

TEST(FilterRules, AddingInForm5AppendsTheCommaLine) {
    EXPECT_EQ(fr::add_rule_v5("", {"anpr", "is_sibling_of", "wim"}), "anpr,wim,is_sibling_of\n");
    EXPECT_EQ(fr::add_rule_v5("anpr,wim,is_sibling_of\n", {"anpr", "", ""}),
              "anpr,wim,is_sibling_of\nanpr,,\n");
    // Form-4 lines stay as they are.
    EXPECT_EQ(fr::add_rule_v5(DEFAULTS, {"x", "", ""}), DEFAULTS + "x,,\n");
}

TEST(FilterRules, LinesThatAreNoRuleAreRefused) {
    for (const std::string line :
         {"anpr", "anpr,wim", "a,b,c,is_sibling_of", "anpr,wim,sibling", "<element>x",
          "<element/><element/>", "anpr,wim,IS_SIBLING_OF"}) {
        const std::string list = DEFAULTS + line + "\n";
        try {
            fr::add_rule_v4(list, {"x", "", ""});
            ADD_FAILURE() << line;
        } catch (const fr::RuleLineError& e) {
            EXPECT_EQ(e.line(), line);
            EXPECT_NE(std::string(e.what()).find(line), std::string::npos);
        }
        ElementTree module("module");
        try {
            fr::append_filter_rules(module.root(), list, "out3");
            ADD_FAILURE() << line;
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("out3"), std::string::npos) << what;
            EXPECT_NE(what.find("\"" + line + "\""), std::string::npos) << what;
        }
        EXPECT_TRUE(module.root().children().empty()) << "nothing appended for " << line;
    }
}

TEST(FilterRules, RemovalByLineNumber) {
    const std::string list = "a,,\nb,,\nc,,\nd,,\n";
    struct Case {
        long line;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {0, "b,,\nc,,\nd,,\n"}, {2, "a,,\nb,,\nd,,\n"},
        {3, "a,,\nb,,\nc,,\n"}, {4, std::nullopt},  // the empty line after the last line end
        {9, std::nullopt},      {-1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(fr::remove_line(list, c.line), c.expected) << c.line;
    EXPECT_EQ(fr::remove_line("", 0), std::nullopt);
    EXPECT_EQ(fr::remove_line("a,,\n", 0), "");
}

TEST(FilterRules, ElementListsAndWriting) {
    const ElementTree read = ElementTree::parse_text(
        "<filter_rules><element not_sibling_of=\"wim\">anpr</element><other>x</other>"
        "<element>l&#233;</element></filter_rules>");
    EXPECT_EQ(fr::list_of_element(read.root()), ANPR + "\n<element>l&#233;</element>\n");
    EXPECT_EQ(fr::list_of_element(ElementTree::parse_text("<filter_rules/>").root()), "");

    ElementTree module("module");
    fr::append_filter_rules(module.root(), "", "out1");
    EXPECT_TRUE(module.root().children().empty());
    fr::append_filter_rules(module.root(), DEFAULTS + "anpr,wim,is_sibling_of\n", "out1");
    EXPECT_EQ(module.root().to_string(),
              "<module><filter_rules>" + ANPR + LWH +
                  "<element is_sibling_of=\"wim\">anpr</element></filter_rules></module>");
}

}  // namespace

namespace {

// A rule whose text sits on a line of its own (or holds line breaks as references) is read as
// one rule line: the tag without the white space around it, a line break inside it kept as a
// reference. Such a list adds and writes like any other.
TEST(FilterRules, RulesReadWithWhiteSpaceAndLineBreaksStayOneLineEach) {
    struct Case {
        std::string element, line;
    };
    const std::vector<Case> cases = {
        {"<element not_sibling_of=\"wim\">\nanpr\n</element>", ANPR},
        {"<element not_sibling_of=\"wim\">\r\n  anpr\t\r\n  </element>", ANPR},
        {"<element>&#10;lwh&#10;</element>", "<element>lwh</element>"},
        {"<element is_sibling_of=\"wim\"> <![CDATA[ a/b ]]> </element>",
         "<element is_sibling_of=\"wim\">a/b</element>"},
        {"<element>\n \n</element>", "<element/>"},
        // A line break inside the tag is the document's own: kept, written as a reference.
        {"<element>anpr&#10;lwh</element>", "<element>anpr&#10;lwh</element>"},
        {"<element>\n anpr&#13;&#10;lwh \n</element>", "<element>anpr&#13;&#10;lwh</element>"},
        {"<element not_sibling_of=\"w&#10;im\">anpr</element>",
         "<element not_sibling_of=\"w&#10;im\">anpr</element>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const ElementTree read =
            ElementTree::parse_text("<filter_rules>" + c.element + LWH + "</filter_rules>");
        const std::string list = fr::list_of_element(read.root());
        EXPECT_EQ(list, c.line + "\n" + LWH + "\n");
        ASSERT_EQ(fr::rule_lines(list).size(), 2u);
        EXPECT_EQ(fr::add_rule_v4(list, {"x", "", ""}), list + "<element>x</element>\n");
        ElementTree module("module");
        fr::append_filter_rules(module.root(), list, "out1");
        // Written and read again, the list is the same.
        EXPECT_EQ(fr::list_of_element(module.root().find("filter_rules")), list);
    }
    // The text a line break holds comes back as it was read.
    ElementTree module("module");
    fr::append_filter_rules(module.root(), "<element>anpr&#10;lwh</element>\n", "out1");
    EXPECT_EQ(module.root().find("filter_rules").find("element").text(), "anpr\nlwh");
}

TEST(FilterRules, TypedTagsWithControlCharactersAreNamed) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"anpr", std::nullopt},
        {"a/b c", std::nullopt},
        {"v\xC3\xA9hicule", std::nullopt},
        {"", std::nullopt},
        {"anpr\nlwh", "a line break"},
        {"anpr\r\n", "a line break"},
        {"\xE2\x80\xA8x", "a line break"},  // U+2028, the line separator
        {"x\xC2\x85", "a line break"},      // U+0085, the next-line control
        {"a\tb", "a control character (U+0009)"},
        {std::string("a\0b", 3), "a control character (U+0000)"},
        {"a\x7F", "a control character (U+007F)"},
        {"a\xC2\x9B", "a control character (U+009B)"},
    };
    for (const auto& [tag, fault] : cases) EXPECT_EQ(fr::control_character(tag), fault) << tag;
    EXPECT_EQ(fr::visible_tag("anpr\nlwh\r\t\xC2\x85x\x01"), "anpr\\nlwh\\r\\t\\u0085x\\u0001");
    EXPECT_EQ(fr::visible_tag("v\xC3\xA9"), "v\xC3\xA9");
}

}  // namespace
