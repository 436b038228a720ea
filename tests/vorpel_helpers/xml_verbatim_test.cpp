// Parsing that keeps comments and blank text, copying child nodes with the text after them,
// and masking passwords in XML text that may not parse.
#include <gtest/gtest.h>

#include "vorpel_helpers/xml.h"

namespace {

using vorpel_helpers::xml::ElementTree;
using vorpel_helpers::xml::mask_password_texts;
using vorpel_helpers::xml::ParseError;

// Checks two ways of working with XML. The first parses into a tree that keeps blank text and
// comments, which is then printed or has its child nodes copied into a second tree. The second
// masks passwords directly in a string, with no tree involved. Each test compares whole output
// strings, so one lost space or newline fails it.
TEST(XmlVerbatim, KeepsCommentsBlankTextAndProcessingInstructions) {
    const char* text = "<m>\n  <!-- c -->\n  <a>1</a>\n  <?pi x?>\n</m>";
    EXPECT_EQ(ElementTree::parse_text_verbatim(text).root().to_string(), text);
    EXPECT_EQ(ElementTree::parse_text(text).root().to_string(), "<m><a>1</a><?pi x?></m>");
    EXPECT_THROW(ElementTree::parse_text_verbatim("<m><a></m>"), ParseError);
}

TEST(XmlVerbatim, ChildNodesAreCopiedWithTheTextThatFollowsThem) {
    const ElementTree source = ElementTree::parse_text_verbatim(
        "<m>lead<name>n</name> after name <!--c--> after comment <a>1</a>\n<name/>x<b/>tail</m>");
    ElementTree target("t");
    // The second argument names elements to leave out, together with the text after them: both
    // name elements go, and " after name " and "x" with them. "lead" is missing too, because it
    // stands before the first child and so follows no node.
    target.root().append_child_nodes(source.root(), "name");
    EXPECT_EQ(target.root().to_string(), "<t><!--c--> after comment <a>1</a>\n<b/>tail</t>");
}

TEST(XmlVerbatim, EntityReferencesAreRefusedNotCopied) {
    EXPECT_THROW(
        ElementTree::parse_text_verbatim("<!DOCTYPE m [<!ENTITY e SYSTEM "
                                         "\"file:///etc/passwd\">]><m><a>x&e;y</a>&e;<b/></m>"),
        vorpel_helpers::xml::ParseError);
    // Without entities, every node is copied.
    const ElementTree source =
        ElementTree::parse_text_verbatim("<m><a>x&amp;y</a><!-- c --><name/><b/></m>");
    ElementTree target("t");
    target.root().append_child_nodes(source.root(), "name");
    EXPECT_EQ(target.root().to_string(), "<t><a>x&amp;y</a><!-- c --><b/></t>");
}

// A tag matches in any letter case and may carry attributes. Empty elements and tags inside
// comments stay as they are, while an unclosed password is masked to the end of the text.
TEST(XmlVerbatim, PasswordTextsAreMasked) {
    const struct {
        const char* text;
        const char* masked;
    } cases[] = {
        {"<m><passw>0123</passw><host>h</host></m>", "<m><passw>***</passw><host>h</host></m>"},
        {"<m><SSH_Pass a=\"1\">s</SSH_Pass></m>", "<m><SSH_Pass a=\"1\">***</SSH_Pass></m>"},
        {"<m><passw/><passw></passw><x>passw</x></m>",
         "<m><passw/><passw></passw><x>passw</x></m>"},
        {"<m><passw>0123", "<m><passw>***"},
        {"<m><!-- <passw> -->s</m>", "<m><!-- <passw> -->s</m>"},
        {"no xml", "no xml"},
    };
    for (const auto& c : cases) EXPECT_EQ(mask_password_texts(c.text), c.masked) << c.text;
}

}  // namespace
