#include "vorpel_helpers/xml_guard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace guard = vorpel_helpers::xml_guard;

namespace {

std::string utf16le(std::string_view ascii) {
    std::string out;
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The guard's refusal of `bytes` fed in pieces of `piece` bytes, if any.
std::optional<guard::Refusal> verdict(std::string_view bytes, std::size_t piece,
                                      const guard::Limits& limits) {
    guard::Guard g(limits);
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        if (auto refused = g.feed(bytes.substr(at, piece))) return refused;
    return std::nullopt;
}

// A refusal as "message @offset" with the message cut to the length of `expected`'s.
std::string shown(const std::optional<guard::Refusal>& refused, const std::string& expected) {
    if (!refused) return "";
    const std::size_t cut = expected.find(" @");
    return refused->message.substr(0, cut) + " @" + std::to_string(refused->offset);
}

constexpr guard::Limits SMALL{.start_tag_attributes = 3,
                              .namespaces_in_scope = 2,
                              .declared_attributes = 2,
                              .distinct_names = 1000};
constexpr guard::Limits FEW_NAMES{.distinct_names = 5};
constexpr guard::Limits FEW_DECLARATIONS{.declarations = 2};

}  // namespace

// Each rule of the guard on small bounds, fed whole and a byte at a time: what it counts, what it
// leaves alone (markup inside comments, CDATA and instructions; siblings' namespaces; entity
// declarations), and where the markup it refuses starts.
TEST(XmlGuard, EachBoundCountsWhatTheParserCounts) {
    const std::string attributes = "holds more than 3 attributes";
    const std::string in_scope = "has more than 2 namespaces in scope";
    const std::string declares = "The document's DTD declares more than 2 attributes";
    const std::string names = "The document holds more than 5 distinct names";
    const struct {
        const char* what;
        std::string bytes;
        std::string refused;  // the start of the message and " @offset", or "" for none
        guard::Limits limits = SMALL;
    } cases[] = {
        {"attributes at the bound", "<r a='1' b='2' c='3'/>", ""},
        {"one attribute past it", "<r><t a='1' b='2' c='3' d='4'/></r>",
         "The start tag of <t> " + attributes + " @3"},
        {"namespace declarations are attributes", "<r xmlns='u' xmlns:p='u' a='1' b='2'/>",
         "The start tag of <r> " + attributes + " @0"},
        {"markup that is no tag",
         "<r><!-- <x a b c d> --><![CDATA[<x a='1' b='2' c='3' d='4'>]]><?p <x a b c d>?></r>", ""},
        {"a tag the parser gives up starts over", "<r a='1' b='2' <x c='3' d='4'/></r>", ""},
        {"siblings' namespaces go out of scope",
         "<r><a xmlns:p='u'/><a xmlns:p='u'/><a xmlns:p='u' xmlns:q='v'/></r>", ""},
        {"an end tag takes its namespaces out of scope",
         "<a xmlns:p='u'><b xmlns:q='u'></b><c xmlns:s='u'/></a>", ""},
        {"nested namespaces stay in scope",
         "<a xmlns:p='u'><b xmlns:q='u'><c xmlns:s='u'/></b></a>",
         "The start tag of <c> " + in_scope + " @30"},
        {"namespaces a DTD gives by default",
         "<!DOCTYPE a [<!ATTLIST a xmlns:p CDATA #FIXED 'u'>]><a xmlns:q='v'><a/></a>",
         "The start tag of <a> " + in_scope + " @67"},
        {"a fixed default is one definition",
         "<!DOCTYPE r [<!ATTLIST r a CDATA #FIXED 'x' b CDATA #IMPLIED>]><r/>", ""},
        {"definitions past the bound",
         "<!DOCTYPE r [<!ATTLIST r a CDATA #FIXED 'x'><!ATTLIST r b ID #REQUIRED c CDATA 'y'>]>"
         "<r/>",
         declares + " @44"},
        {"entity declarations define no attributes",
         "<!DOCTYPE r [<!ENTITY a \"it's\"><!ENTITY b '&#169;'><!ENTITY c '\"#'>]><r/>", ""},
        {"a parameter entity's definitions count where it is referred to",
         "<!DOCTYPE r [<!ENTITY % p '<!ATTLIST r a CDATA #IMPLIED>'> %p;]><r/>", declares + " @59"},
        {"an unreferenced parameter entity",
         "<!DOCTYPE r [<!ENTITY % p '<!ATTLIST r a CDATA #IMPLIED>'>]><r/>", ""},
        {"repeated names", "<r><a/><a/><b x='1'/><b x='2'/><a/></r>", "", FEW_NAMES},
        {"distinct element names", "<r><a/><b/><c/><d/><e/></r>", names + " @19", FEW_NAMES},
        {"end tags the start tags do not match", "<r></a></b></c></d></e>", names + " @19",
         FEW_NAMES},
        {"entity references and namespaces", "<r xmlns:a='1' xmlns:b='2'>&c;</r>", names + " @27",
         FEW_NAMES},
        {"declared names",
         "<!DOCTYPE r [<!ELEMENT a ANY><!ELEMENT b ANY><!ELEMENT c ANY><!ELEMENT d ANY><!ELEMENT e "
         "ANY>]><r/>",
         names + " @61", FEW_NAMES},
        {"declarations",
         "<!DOCTYPE r [<!ELEMENT a ANY><!-- c --><!ENTITY b 'x'><!ELEMENT c ANY>]><r/>",
         "The document's DTD holds more than 2 declarations @54", FEW_DECLARATIONS},
        {"declarations a parameter entity makes where it is referred to",
         "<!DOCTYPE r [<!ENTITY % p '<!ELEMENT a ANY>'> %p; %p;]><r/>",
         "The document's DTD holds more than 2 declarations @50", FEW_DECLARATIONS},
        {"16-bit units", "\xFF\xFE" + utf16le("<r a='1' b='2' c='3' d='4'/>"),
         "The start tag of <r> " + attributes + " @2"},
        {"16-bit units from the declaration on",
         "<?xml version='1.0' encoding='UTF-16LE'" + utf16le("?><r a='1' b='2' c='3' d='4'/>"),
         "The start tag of <r> " + attributes + " @39"},
        {"a declaration that contradicts the first bytes",
         "\xFF\xFE" + utf16le("<?xml version='1.0' encoding='ISO-8859-1'?>") + "<r/>",
         "The document's declaration names the encoding ISO-8859-1, which its first bytes "
         "contradict. @0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto whole = verdict(c.bytes, c.bytes.size(), c.limits);
        EXPECT_EQ(shown(whole, c.refused), c.refused);
        // Read a byte at a time: the same refusal (where the characters come through a decoder,
        // its offset is that of the piece the markup was decoded from).
        const auto in_pieces = verdict(c.bytes, 1, c.limits);
        ASSERT_EQ(in_pieces.has_value(), whole.has_value());
        if (whole) {
            EXPECT_EQ(in_pieces->message, whole->message);
            EXPECT_GE(in_pieces->offset, whole->offset);
        }
    }
}

// What the guard counted of a valid document, as libxml2 counts it or more.
TEST(XmlGuard, CountsWhatItRead) {
    guard::Guard g;
    EXPECT_FALSE(g.feed("<r xmlns:p='u' a='1'><p:b/><p:b c='2'/></r>"));
    const guard::Counts counts = g.counts();
    EXPECT_EQ(counts.start_tag_attributes, 2u);
    EXPECT_EQ(counts.namespaces_in_scope, 1u);
    EXPECT_EQ(counts.declared_attributes, 0u);
    EXPECT_EQ(counts.distinct_names, 6u);  // r, xmlns:p, u, a, p:b, c
    EXPECT_EQ(g.root_end(), std::optional<std::size_t>(43));
}
