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
