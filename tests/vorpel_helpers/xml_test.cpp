#include "vorpel_helpers/xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "support/test_paths.h"

namespace xml = vorpel_helpers::xml;
using ovu_test::TempDir;

namespace {

std::vector<std::string> tags(const std::vector<xml::Element>& elements) {
    std::vector<std::string> out;
    for (const auto& e : elements) out.push_back(e.tag());
    return out;
}

}  // namespace

TEST(Xml, TextIsWhatPrecedesTheFirstChildElement) {
    const auto tree = xml::ElementTree::parse_text(
        "<r><empty/><pair></pair><lead>a<b/>tail</lead><only><c/>x</only>"
        "<blank>  </blank><cdata><![CDATA[<x> & y]]></cdata><amp>a&amp;b</amp></r>");
    const auto r = tree.root();
    struct Case {
        const char* tag;
        std::optional<std::string> text;
    } cases[] = {
        {"empty", std::nullopt}, {"pair", std::nullopt}, {"lead", "a"},  {"only", std::nullopt},
        {"blank", "  "},         {"cdata", "<x> & y"},   {"amp", "a&b"},
    };
    for (const auto& c : cases) {
        const auto e = r.find(c.tag);
        ASSERT_TRUE(e) << c.tag;
        EXPECT_EQ(e.text(), c.text) << c.tag;
    }
}

TEST(Xml, BlankTextAndCommentsAreDropped) {
    const auto tree = xml::ElementTree::parse_text(
        "<?xml version=\"1.0\"?>\n<!-- head -->\n<conf>\n  <!-- c1 -->\n  <a>1<!-- mid -->2</a>\n"
        "  <b><!-- only --></b>\n</conf>\n");
    const auto root = tree.root();
    EXPECT_EQ(root.tag(), "conf");
    EXPECT_EQ(root.text(), std::nullopt);
    EXPECT_EQ(tags(root.children()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(root.find("a").text(), "12");
    EXPECT_EQ(root.find("b").text(), std::nullopt);
    EXPECT_EQ(root.to_string(), "<conf><a>12</a><b/></conf>");
}

// A reply read as it arrives, in pieces of any size, is the document read whole: what stays of
// blank text, comments, CDATA and declarations does not depend on where the pieces end. Bytes
// after the root element (trailing comments, the start of a next document) are not part of it.
namespace {

constexpr std::size_t WHOLE = std::string::npos;

// What the reader makes of `bytes` fed in pieces of `piece` bytes until it has a document: the
// document, or "error: " and the message.
std::string read_in_pieces(std::string_view bytes, std::size_t piece) {
    xml::IncrementalReader reader;
    try {
        bool complete = false;
        while (!bytes.empty() && !complete) {
            complete = reader.feed(bytes.substr(0, piece));
            bytes.remove_prefix(std::min(piece, bytes.size()));
        }
        if (!complete && !reader.end_of_input()) return "(incomplete)";
        return reader.take().root().to_string();
    } catch (const xml::ParseError& e) {
        return std::string("error: ") + e.what();
    }
}

// The same for the whole parse of `document`.
std::string read_whole(std::string_view document) {
    try {
        return xml::ElementTree::parse_text(document).root().to_string();
    } catch (const xml::ParseError& e) {
        return std::string("error: ") + e.what();
    }
}

std::string utf16le(std::string_view ascii) {
    std::string out;
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string latin1_reply(std::size_t size) {
    std::string out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>";
    while (out.size() < size) out += "<v>\xE9t\xE9 \xFC</v>";
    return out + "</r>";
}

}  // namespace

TEST(Xml, AReplyReadInPiecesIsTheWholeDocument) {
    const std::vector<std::size_t> every = {1, 2, 3, 5, 2048, 4096, WHOLE};
    const std::vector<std::size_t> few = {2048, WHOLE};
    const std::string huge_comment = "<!--" + std::string(11'000'000, 'c') + "-->";
    const struct {
        std::string document;
        std::string after = "";
        std::vector<std::size_t> pieces = {};
    } cases[] = {
        {"<reply><version>\n\n\n</version><status>OK</status></reply>"},
        {"<a>\n  <b/>\n  <c> </c>\n</a>"},
        {"<a>x<b/> <c/>\n</a>"},
        {"<a><b/>x \n<c/> </a>"},
        {"<a xml:space=\"preserve\"> <b/> <c xml:space=\"default\"> <d/> </c></a>"},
        {"<a>\n<!-- c -->\n<b/>\r\n</a>"},
        {"<a><?p x?> <b/></a>"},
        {"<a>  <!--c--></a>"},
        {"<port> <!--main--> 5000</port>"},
        {"<a><b/>&#32;</a>"},
        {"<a><b/><![CDATA[ ]]></a>"},
        {"<a><![CDATA[  ]]><b/> </a>"},
        {"<!DOCTYPE a [<!ELEMENT a (b)*><!ELEMENT b EMPTY>]><a> <b/> </a>"},
        {"<!DOCTYPE a [<!ELEMENT a ANY>]><a> <b/> </a>"},
        {"<!DOCTYPE a [<!ATTLIST a xml:space (default|preserve) 'preserve'>]><a> <b/> </a>"},
        {"<r><status>OK</status></r>", "  <!-- t --><?p?>\n"},
        {"<r>x<b/> </r>", "<next>"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9 <b/> </r>", "<r>"},
        // Any encoding: 16-bit units with a byte order mark, and a large ISO-8859-1 reply with
        // more bytes of it after its root than libxml2 counts right in one piece.
        {"\xFF\xFE" + utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><a>x</a> </r>"),
         utf16le("<n/>")},
        {latin1_reply(100'000), std::string(40'000, '\xE9')},
        // Any size under the cap: an 11 MB comment in the content and in the internal subset.
        {"<r>" + huge_comment + "<a/></r>", "", few},
        {"<!DOCTYPE r [" + huge_comment + "]><r><a/></r>", "", few},
        // Faults give the whole parse's own message, whatever the pieces.
        {"garbage<r/>"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xE9 <b/> </r>"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><a>text</a><b>\xE9</b>" +
         std::string(200, ' ') + "</r>"},
        {"<r><a></b></r>"},
        {"<r a=\"1\" a=\"2\"/>"},
        {"<r>&undeclared;</r>"},
        {"<r><a>" + std::string(100'000, 'x') + "</a>\x01</r>", "", few},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document.substr(0, 120));
        const std::string whole = read_whole(c.document);
        const std::string bytes = c.document + c.after;
        for (const std::size_t piece : c.pieces.empty() ? every : c.pieces)
            EXPECT_EQ(read_in_pieces(bytes, piece), whole) << "pieces of " << piece;
    }
}

namespace {

std::string attributes(std::size_t count, std::string_view prefix = "a") {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += " " + std::string(prefix) + std::to_string(i) + "=\"x\"";
    return out;
}

}  // namespace

// libxml2 spends the square of their count on the attributes of one start tag, on namespaces
// in scope and on a DTD's attribute definitions. Past their bounds a document is refused, whole
// and in pieces alike, before libxml2 reads that markup; a fault of the parser before it is told
// as the parser's own, and markup after the root ends the reply as before.
TEST(Xml, MarkupPastItsBoundsIsRefusedBeforeTheParserReadsIt) {
    const std::size_t bound = xml::MAX_START_TAG_ATTRIBUTES;
    const std::string too_many = "more than " + std::to_string(bound) + " attributes";
    // Namespaces in scope: declared on nested elements, each tag far below its own bound.
    const std::size_t per_level = 200;
    const std::size_t levels = xml::MAX_NAMESPACES_IN_SCOPE / per_level + 1;
    std::string namespaces;
    for (std::size_t level = 0; level < levels; ++level)
        namespaces += "<e" + attributes(per_level, "xmlns:p" + std::to_string(level) + "_") + ">";
    for (std::size_t level = 0; level < levels; ++level) namespaces += "</e>";
    std::string defaults;
    for (std::size_t i = 0; i <= xml::MAX_DECLARED_ATTRIBUTES; ++i)
        defaults += " d" + std::to_string(i) + " CDATA #IMPLIED";
    const std::string declares = "error: The document's DTD declares more than " +
                                 std::to_string(xml::MAX_DECLARED_ATTRIBUTES) + " attributes";
    std::string elements;
    for (std::size_t i = 0; i <= xml::MAX_DECLARATIONS; ++i)
        elements += "<!ELEMENT e" + std::to_string(i) + " ANY>";
    const std::string over = "<conf" + attributes(bound + 1) + ">";
    const struct {
        std::string bytes;
        std::string expected;        // the document, or the start of the error
        std::string in_pieces = "";  // where the reader differs: bytes after the root
    } cases[] = {
        {"<conf" + attributes(bound) + "/>", "<conf" + attributes(bound) + "/>"},
        {over + "</conf>", "error: The start tag of <conf> holds " + too_many},
        {"<r>" + over + "</conf></r>", "error: The start tag of <conf> holds " + too_many},
        {"<r" + attributes(bound + 1, "xmlns:p") + "/>",
         "error: The start tag of <r> holds " + too_many},
        {namespaces, "error: The start tag of <e> has more than " +
                         std::to_string(xml::MAX_NAMESPACES_IN_SCOPE) + " namespaces in scope"},
        {"<!DOCTYPE r [<!ATTLIST r" + defaults + ">]><r/>", declares},
        {"<!DOCTYPE r [<!ENTITY % p \"<!ATTLIST r" + defaults + ">\"> %p;]><r/>", declares},
        {"<!DOCTYPE r [" + elements + "]><r/>", "error: The document's DTD holds more than " +
                                                    std::to_string(xml::MAX_DECLARATIONS) +
                                                    " declarations"},
        {"\xFF\xFE" + utf16le(over + "</conf>"),
         "error: The start tag of <conf> holds " + too_many},
        {"<?xml version=\"1.0\" encoding=\"UTF-16LE\"" + utf16le("?>" + over + "</conf>"),
         "error: The start tag of <conf> holds " + too_many},
        // Markup that only looks like a tag is no tag.
        {"<r><!--" + over + "--><![CDATA[" + over + "]]><?p " + over + "?></r>",
         "<r>&lt;conf a0=\"x\""},
        // The parser's own fault before it comes first.
        {"<r><a></b>" + std::string(100, ' ') + over, "error: Opening and ending tag mismatch"},
        {"<r/>" + over, "error: Extra content at the end of the document", "<r/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 80));
        const std::string whole = read_whole(c.bytes);
        EXPECT_EQ(whole.substr(0, c.expected.size()), c.expected);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{2048}, WHOLE})
            EXPECT_EQ(read_in_pieces(c.bytes, piece), c.in_pieces.empty() ? whole : c.in_pieces)
                << "pieces of " << piece;
    }
    // A refusal by a bound is told apart from a fault of the document.
    EXPECT_THROW(xml::ElementTree::parse_text(over + "</conf>"), xml::BoundError);
    EXPECT_THROW(xml::ElementTree::parse_text("<r></b>"), xml::ParseError);
    try {
        xml::ElementTree::parse_text("<r></b>");
    } catch (const xml::BoundError&) {
        ADD_FAILURE() << "a fault of the document told as a bound";
    } catch (const xml::ParseError&) {
    }
}

namespace {

std::string repeated(std::size_t count, const std::string& before, const std::string& after) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += before + std::to_string(i) + after;
    return out;
}

// What Save writes of kept elements whose prefix the root declares: each copy declares it.
std::string kept_elements(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string tag = "x:k" + std::to_string(i);
        out += "<" + tag + " xmlns:x=\"urn:x\">v</" + tag + ">";
    }
    return out;
}

// What Load's reader makes of `bytes`: the document, or "error: " and the message.
std::string read_file_as_load_does(const std::string& bytes) {
    TempDir dir;
    ovu_test::write_file(dir / "conf.xml", bytes);
    try {
        return xml::ElementTree::parse_file(dir / "conf.xml").root().to_string();
    } catch (const xml::ParseError& e) {
        return std::string("error: ") + e.what();
    }
}

}  // namespace

// Documents that the program writes or a person writes by hand, well-formed and far below where
// libxml2's cost grows faster than the input, read by Load and by the reply reader alike: the
// bounds count what libxml2 counts (namespaces in scope, attribute definitions as definitions,
// attributes of one start tag).
TEST(Xml, ValidDocumentsOfManyAttributesAndNamespacesAreRead) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a saved file whose 70 kept elements each declare their namespace",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<conf xmlns:x=\"urn:x\"><module name=\"r\">" +
             kept_elements(70) + "</module></conf>"},
        {"70 modules each declaring the same prefix",
         "<conf>" + repeated(70, "<module xmlns:x=\"urn:x\" name=\"m", "\"><x:a/></module>") +
             "</conf>"},
        {"a lane of 65 attributes", "<conf><lane" + attributes(65, "k") + "/></conf>"},
        {"a lane of 200 attributes", "<conf><lane" + attributes(200, "k") + "/></conf>"},
        {"a start tag at the bound",
         "<conf><lane" + attributes(xml::MAX_START_TAG_ATTRIBUTES, "k") + "/></conf>"},
        {"a DTD of 9 fixed attribute defaults", "<!DOCTYPE conf [<!ATTLIST conf" +
                                                    repeated(9, " f", " CDATA #FIXED \"x\"") +
                                                    ">]><conf/>"},
        {"a DTD of 40 attribute definitions",
         "<!DOCTYPE conf [<!ATTLIST conf" + repeated(40, " f", " CDATA #IMPLIED") + ">]><conf/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string whole = read_whole(c.bytes);
        EXPECT_EQ(whole.rfind("error", 0), std::string::npos) << whole.substr(0, 200);
        EXPECT_EQ(read_file_as_load_does(c.bytes), whole);
        EXPECT_EQ(read_in_pieces(c.bytes, 2048), whole);
        EXPECT_EQ(read_in_pieces(c.bytes, WHOLE), whole);
    }
    // Entity declarations declare no attributes: the document is refused for its entities
    // alone, as a document of the wrong content, not by a bound.
    const std::string entities =
        "<!DOCTYPE conf [" + repeated(17, "<!ENTITY e", " \"it's &#169;\">") + "]><conf/>";
    for (const std::string& read :
         {read_whole(entities), read_file_as_load_does(entities), read_in_pieces(entities, 2048)})
        EXPECT_EQ(read.rfind("error: The document uses the entity \"e0\"", 0), 0u) << read;
}

// The guard and the parser read the same characters whatever the bytes: a declaration that
// names an encoding its byte order mark or first bytes contradict is refused, whole and in
// pieces, never read past a bound in another encoding than the parser's.
TEST(Xml, AnEncodingTheFirstBytesContradictIsRefused) {
    const std::string over = "<r><x" + attributes(xml::MAX_START_TAG_ATTRIBUTES + 1) + "/></r>";
    const std::string contradicted =
        "error: The document's declaration names the encoding ISO-8859-1, which its first bytes "
        "contradict.";
    const struct {
        const char* what;
        std::string bytes;
        std::string expected;  // the document, or the error
    } cases[] = {
        {"UTF-16LE mark, Latin-1 declared, markup in single bytes",
         "\xFF\xFE" + utf16le("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + over,
         contradicted},
        // libxml2 switches after the name's closing quote, where its buffers have got to.
        {"UTF-16LE mark, Latin-1 declared, the rest in single bytes",
         "\xFF\xFE" + utf16le("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"") + "?>" +
             std::string(200, ' ') + over,
         contradicted},
        {"UTF-16LE without a mark, Latin-1 declared",
         utf16le("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + over, contradicted},
        {"UTF-16LE mark, Latin-1 declared, a small document",
         "\xFF\xFE" + utf16le("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + "<r/>",
         contradicted},
        {"UTF-16LE mark, UTF-16 declared",
         "\xFF\xFE" + utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"1\"/>"),
         "<r a=\"1\"/>"},
        {"UTF-16LE mark, UTF-16LE declared",
         "\xFF\xFE" + utf16le("<?xml version=\"1.0\" encoding=\"utf-16le\"?><r a=\"1\"/>"),
         "<r a=\"1\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_whole(c.bytes), c.expected);
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2048}, WHOLE})
            EXPECT_EQ(read_in_pieces(c.bytes, piece), c.expected) << "pieces of " << piece;
    }
}

// libxml2's name dictionary grows its chains with the count of distinct names: past the bound
// on them a document is refused, as a bound, whole and in pieces.
TEST(Xml, ADocumentOfTooManyDistinctNamesIsRefused) {
    const std::string names = "<r>" + repeated(xml::MAX_DISTINCT_NAMES + 1, "<n", "/>") + "</r>";
    const std::string expected = "error: The document holds more than " +
                                 std::to_string(xml::MAX_DISTINCT_NAMES) + " distinct names";
    EXPECT_EQ(read_whole(names).substr(0, expected.size()), expected);
    EXPECT_EQ(read_in_pieces(names, 2048).substr(0, expected.size()), expected);
    EXPECT_THROW(xml::ElementTree::parse_text(names), xml::BoundError);
}

TEST(Xml, AttributesKeepDocumentOrder) {
    const auto tree = xml::ElementTree::parse_text("<m z=\"1\" a=\"&lt;2\" m=\"\"/>");
    const auto root = tree.root();
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(root.attributes(), (Pairs{{"z", "1"}, {"a", "<2"}, {"m", ""}}));
    EXPECT_EQ(root.get("m"), "");
    EXPECT_EQ(root.get("nope"), std::nullopt);
}

TEST(Xml, XPathQueriesOfTheConversion) {
    const auto tree = xml::ElementTree::parse_text(
        "<conf><sites_path>x</sites_path><modules><module type=\"cam\"><name label=\"Entry\">cam1"
        "</name></module><other/><module type=\"rcv\"><name label=\"r\">rcv1</name></module>"
        "</modules></conf>");
    const auto root = tree.root();
    EXPECT_EQ(tags(root.xpath("./*")), (std::vector<std::string>{"sites_path", "modules"}));
    const auto modules = root.find("modules").xpath("module");
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[0].xpath_strings("@type"), std::vector<std::string>{"cam"});
    EXPECT_EQ(modules[0].xpath_strings("name/@label"), std::vector<std::string>{"Entry"});
    EXPECT_EQ(modules[1].xpath_strings("@missing"), std::vector<std::string>{});
    EXPECT_EQ(root.xpath_strings("count(modules/module)"), std::vector<std::string>{"2"});
    EXPECT_THROW(root.xpath("]["), xml::XPathError);
}

TEST(Xml, EntitiesAreNeitherExpandedNorLoaded) {
    TempDir dir;
    ovu_test::write_file(dir / "secret.txt", "SECRET");
    const std::string doc =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n"
        "<!ENTITY ext SYSTEM \"" +
        (dir / "secret.txt").string() +
        "\">\n"
        "<!ENTITY int \"INTERNAL\">\n]>\n<r><a>x&ext;y</a><b>&int;</b></r>";
    // Neither is read: the document is refused, and the outside file stays unread.
    try {
        xml::ElementTree::parse_text(doc);
        ADD_FAILURE() << "parsed";
    } catch (const xml::ParseError& error) {
        EXPECT_EQ(std::string(error.what()).find("SECRET"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("\"ext\""), std::string::npos) << error.what();
    }
}

TEST(Xml, ParseFaultsAreTold) {
    try {
        xml::ElementTree::parse_text("abc");
        FAIL() << "no error";
    } catch (const xml::ParseError& e) {
        EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
    }
    EXPECT_THROW(xml::ElementTree::parse_text("<a><b></a>"), xml::ParseError);
    EXPECT_THROW(xml::ElementTree::parse_text(""), xml::ParseError);

    TempDir dir;
    EXPECT_THROW(xml::ElementTree::parse_file(dir / "missing.xml"), xml::IOError);
    EXPECT_THROW(xml::ElementTree::parse_file("/proc/self/mem"), xml::IOError);
    ovu_test::write_file(dir / "big.xml", "<a>0123456789</a>");
    EXPECT_THROW(xml::ElementTree::parse_file(dir / "big.xml", 10), xml::IOError);
    EXPECT_EQ(xml::ElementTree::parse_file(dir / "big.xml").root().text(), "0123456789");
}

TEST(Xml, BuildSerialiseAndWriteBack) {
    xml::ElementTree tree("i-message");
    auto root = tree.root();
    root.set("type", "conf");
    auto body = root.append("body", "Grüße <&>");
    body.append("lane", "1").set("num", "2");
    body.set_text("new");
    EXPECT_EQ(body.text(), "new");
    auto gone = root.append("gone");
    root.remove(gone);

    const auto other = xml::ElementTree::parse_text("<copy a=\"1\"><x>y</x></copy>");
    root.append_copy(other.root());

    const std::string expected =
        "<i-message type=\"conf\"><body>new<lane num=\"2\">1</lane></body>"
        "<copy a=\"1\"><x>y</x></copy></i-message>";
    EXPECT_EQ(root.to_string(), expected);

    body.set_text(std::nullopt);
    EXPECT_EQ(body.text(), std::nullopt);
    body.set_text("Grüße <&>");

    TempDir dir;
    const auto path = dir / "out.xml";
    ovu_test::write_file(path, "old content");
    tree.write(path);
    const auto back = xml::ElementTree::parse_file(path);
    EXPECT_EQ(back.root().find("body").text(), "Grüße <&>");
    EXPECT_EQ(back.root().find("copy").findtext("x"), "y");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
    const std::string text = ovu_test::read_file(path);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << text;
    EXPECT_NE(text.find("Grüße &lt;&amp;&gt;"), std::string::npos) << text;
}

// Entities are never expanded, so a value holding one would lose it silently: a document that
// declares or uses any entity but the five predefined ones is refused. Character references and
// the predefined entities are plain characters.
TEST(Xml, DocumentsWithEntitiesOfTheirOwnAreRefused) {
    const std::string declared = "<!DOCTYPE conf [<!ENTITY site \"S\">]>";
    const struct {
        const char* what;
        std::string text;
    } refused[] = {
        {"used in text", declared + "<conf><p>D:/&site;/x</p></conf>"},
        {"declared, not used", declared + "<conf><p>x</p></conf>"},
        {"used in an attribute", declared + "<conf><p a=\"&site;\"/></conf>"},
        {"from an outside DTD never read", "<!DOCTYPE conf SYSTEM \"x.dtd\"><conf>&ext;</conf>"},
        {"a parameter entity", "<!DOCTYPE conf [<!ENTITY % p \"x\">]><conf/>"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        try {
            xml::ElementTree::parse_text(c.text);
            ADD_FAILURE() << "parsed";
        } catch (const xml::ParseError& error) {
            EXPECT_NE(std::string(error.what()).find("entit"), std::string::npos) << error.what();
        }
        xml::IncrementalReader reader;
        bool complete = false;
        try {
            complete = reader.feed(c.text);
        } catch (const xml::ParseError&) {
            continue;
        }
        ASSERT_TRUE(complete);
        EXPECT_THROW(reader.take(), xml::ParseError);
    }
    const auto tree = xml::ElementTree::parse_text(
        "<!DOCTYPE conf><conf><p a=\"&quot;&#65;\">&amp;&lt;&gt;&apos;&#x42;&#67;</p></conf>");
    EXPECT_EQ(tree.root().find("p").text(), "&<>'BC");
    EXPECT_EQ(tree.root().find("p").get("a"), "\"A");
}
