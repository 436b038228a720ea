// The vehicle stream without a socket: framing, documents, records and cell texts.
#include "helpers/communication_stream.h"

#include <gtest/gtest.h>

#include "vorpel_helpers/log.h"
#include "vorpel_helpers/xml.h"

namespace {

using namespace helpers::communication;
namespace xml = vorpel_helpers::xml;
namespace log = vorpel_helpers::log;

// Shared by most framer tests. The attribute on <zld> matters, as a root without a blank after its
// name is not taken as a start. Tests also insert at fixed offsets: 20 falls inside <name> and 30
// inside </name>, so a change to the head of this text moves those places.
const std::string DOC =
    "<zld v=\"1\"><site><name>S1</name><vehicles><vehicle><wim><ts>2024-05-06-07-08-09-123456"
    "</ts><lane>2</lane><v>25.0</v><acws><w>60</w><w>60</w></acws><ads><d>3.5</d></ads></wim>"
    "</vehicle></vehicles></site></zld>";

// Pastes `ts` and `lane` in unescaped, so both must be plain text without markup characters.
std::string doc_for(const std::string& ts, const std::string& lane) {
    return "<zld v=\"1\"><site><name>S</name><vehicles><vehicle><wim><ts>" + ts + "</ts><lane>" +
           lane + "</lane></wim></vehicle></vehicles></site></zld>";
}

// Feeds `stream` in the given cut positions and returns the document texts found.
std::vector<std::string> documents_of(const std::string& stream, std::vector<std::size_t> cuts,
                                      std::vector<StreamItem::Kind>* kinds = nullptr) {
    // One framer takes all the pieces, so what it holds back from one feed must still be there at
    // the next.
    StreamFramer framer;
    std::vector<std::string> docs;
    std::size_t from = 0;
    // The end of the stream is added as the last cut, so the rest is always fed. Cuts must come in
    // ascending order, none past the end: the length of a piece is `cut - from`, which would wrap
    // around for a smaller cut. Equal cuts are fine and feed an empty piece.
    cuts.push_back(stream.size());
    for (const std::size_t cut : cuts) {
        for (auto& item : framer.feed(std::string_view(stream).substr(from, cut - from))) {
            if (kinds) kinds->push_back(item.kind);
            if (item.kind == StreamItem::Kind::document) docs.push_back(item.text);
        }
        from = cut;
    }
    return docs;
}

// Both ends are included: a cut at 0 or at the full size makes one of the two pieces empty, which
// must neither lose nor repeat the document.
TEST(StreamFramer, DocumentCutAtEveryBytePositionIsFoundWhole) {
    const std::string stream = std::string(STREAM_DECLARATION) + DOC;
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        const auto docs = documents_of(stream, {cut});
        ASSERT_EQ(docs.size(), 1u) << "cut at " << cut;
        EXPECT_EQ(docs[0], DOC) << "cut at " << cut;
    }
}

// Every byte of every declaration and end marker as the place of a cut, and the same streams
// fed one byte at a time: each document comes out whole, in order, declarations taken out.
TEST(StreamFramer, MarkersAndDeclarationsCutAtEveryByteAreFound) {
    const std::string decl(STREAM_DECLARATION);
    const std::string second = doc_for("2024-01-01-00-00-00-1", "3");
    std::string inner = DOC;
    // Offset 30 lies within </name>, so the declaration splits a tag as </nam...e>. Only its
    // complete removal gives DOC back byte for byte.
    inner.insert(30, decl);
    // The last case hides an end marker: </zld and > become </zld> only once the declaration
    // between them is gone. That leftover marker must give no document and must not swallow the
    // one after it.
    const struct {
        std::string stream;
        std::vector<std::string> documents;
    } cases[] = {
        {decl + DOC, {DOC}},
        {decl + DOC + decl + second, {DOC, second}},
        {"junk" + decl + decl + DOC + "tail" + decl, {DOC}},
        {inner, {DOC}},
        {decl + inner + inner + decl, {DOC, DOC}},
        {DOC + "</zld" + decl + ">" + second, {DOC, second}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stream);
        std::vector<std::size_t> cuts;
        // Each place of a marker gives its size plus one cuts, from just before its first byte to
        // just after its last. The search goes on at `at + 1`, so repeated markers are found too.
        for (const std::string_view marker : {std::string_view(decl), STREAM_END})
            for (std::size_t at = c.stream.find(marker); at != std::string::npos;
                 at = c.stream.find(marker, at + 1))
                for (std::size_t cut = at; cut <= at + marker.size(); ++cut) cuts.push_back(cut);
        ASSERT_FALSE(cuts.empty());
        for (const std::size_t cut : cuts)
            EXPECT_EQ(documents_of(c.stream, {cut}), c.documents) << "cut at " << cut;
        std::vector<std::size_t> every;
        // Stops before the full size because documents_of adds that cut itself.
        for (std::size_t cut = 1; cut < c.stream.size(); ++cut) every.push_back(cut);
        EXPECT_EQ(documents_of(c.stream, every), c.documents) << "one byte at a time";
    }
}

TEST(StreamFramer, CutsAtEveryPairOfPositionsGiveTheSameRecords) {
    const std::string stream = DOC + "junk" + doc_for("2024-01-01-00-00-00-1", "3");
    // Steps of 7 and 11 sample the pairs to keep the number of runs down. Each inner loop starts
    // at b == a, so an empty middle piece is covered as well.
    for (std::size_t a = 0; a < stream.size(); a += 7)
        for (std::size_t b = a; b < stream.size(); b += 11) {
            const auto docs = documents_of(stream, {a, b});
            ASSERT_EQ(docs.size(), 2u);
            // The lane shows that the second document is the later one and not DOC again, whose
            // lane is 2.
            EXPECT_EQ(read_stream_document(docs[1]).lane, "3");
        }
}

TEST(StreamFramer, TwoDocumentsInOneChunkAreBothHandedOut) {
    EXPECT_EQ(documents_of(DOC + DOC, {}).size(), 2u);
}

// The cut at 3 splits "hello", so junk is spread over two feeds. The single-quoted declaration is
// not the text of STREAM_DECLARATION; standing before the start, it goes the way of the other
// junk.
TEST(StreamFramer, JunkBeforeTheStartAndOtherDeclarationsAreDropped) {
    const std::string stream =
        "hello<?xml version='1.0'?>" + std::string(STREAM_DECLARATION) + DOC + "tail";
    const auto docs = documents_of(stream, {3});
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0], DOC);
}

TEST(StreamFramer, DeclarationInsideADocumentIsRemoved) {
    std::string stream = DOC;
    stream.insert(20, STREAM_DECLARATION);
    // Offset 20 puts the declaration inside <name>. The cuts from 15 to 39 run from a little
    // before it into the text that follows.
    for (std::size_t cut = 15; cut < 40; ++cut) EXPECT_EQ(documents_of(stream, {cut})[0], DOC);
}

// A stream may be joined halfway through a document, so its first end marker can have no start.
// That shows as a broken item ahead of the good document, so the caller can tell that something
// was lost.
TEST(StreamFramer, LeftoverEndMarkerIsABrokenDocumentAndTheNextOneSurvives) {
    std::vector<StreamItem::Kind> kinds;
    const auto docs = documents_of("</zld>" + DOC, {}, &kinds);
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0], StreamItem::Kind::broken);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0], DOC);
}

TEST(StreamFramer, RootWithoutBlankIsNotAStart) {
    // Only the absence of a document is checked. Items of other kinds are not looked at, since no
    // `kinds` is passed.
    EXPECT_TRUE(documents_of("<zld><site/></zld>", {}).empty());
}

TEST(StreamFramer, HalfADocumentStaysUntilClose) {
    StreamFramer framer;
    // The 30 bytes after DOC hold a start and no end, so a single item comes out and the framer
    // stays inside the second document.
    EXPECT_TRUE(framer.feed(DOC + DOC.substr(0, 30)).size() == 1);
    EXPECT_TRUE(framer.in_document());
}

TEST(StreamFramer, StartWithoutEndWithinTheCapIsDropped) {
    // The first feed is 211 bytes, an 11-byte start tag and 200 of filler, against a cap of 100.
    // The framer must give up the open document and start afresh. DOC is longer than 100 bytes
    // too, yet comes out whole because its end arrives in the same feed: what the cap stops is a
    // start still waiting for its end.
    StreamFramer framer(100);
    auto items = framer.feed("<zld a=\"1\">" + std::string(200, 'x'));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, StreamItem::Kind::oversize);
    EXPECT_FALSE(framer.in_document());
    items = framer.feed(DOC);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, StreamItem::Kind::document);
}

TEST(StreamDocument, ReadsLaneSiteAndEveryVehicle) {
    // Only the second vehicle has a lane, so the lane of the document is not simply that of its
    // first vehicle. The third stands outside <site> and must still be found, in document order.
    const auto doc = read_stream_document(
        "<zld v=\"1\"><site><name>S1</name><vehicles><vehicle><wim><ts>A</ts></wim></vehicle>"
        "<vehicle><wim><ts>B</ts><lane>4</lane></wim></vehicle></vehicles></site>"
        "<other><vehicle><wim><ts>C</ts></wim></vehicle></other></zld>");
    EXPECT_EQ(doc.lane, "4");
    EXPECT_EQ(doc.site, "S1");
    ASSERT_EQ(doc.vehicles.size(), 3u);
    EXPECT_EQ(value_text(*find_value(doc.vehicles[2], "wim-ts")), "C");
}

TEST(StreamDocument, NoLaneNoSiteAndBadBytes) {
    const auto doc = read_stream_document("<zld v=\"1\"><site/></zld>");
    // Missing elements leave the optionals empty and are no error, unlike the three texts below: a
    // byte that is not UTF-8, no text at all, and an element left open.
    EXPECT_FALSE(doc.lane);
    EXPECT_FALSE(doc.site);
    EXPECT_THROW(read_stream_document("<zld v=\"1\">\xff</zld>"), xml::ParseError);
    EXPECT_THROW(read_stream_document(""), xml::ParseError);
    EXPECT_THROW(read_stream_document("<zld v=\"1\"><a></zld>"), xml::ParseError);
    // A vehicle with more attributes than libxml2 reads in linear time is refused unread.
    std::string many = "<zld v=\"1\"><site><vehicles><vehicle";
    // `<=` makes one attribute more than the bound allows. The names differ, because a repeated
    // attribute would be a fault of its own.
    for (std::size_t i = 0; i <= xml::MAX_START_TAG_ATTRIBUTES; ++i)
        many += " a" + std::to_string(i) + "=\"x\"";
    many += "/></vehicles></site></zld>";
    try {
        read_stream_document(many);
        ADD_FAILURE() << "read";
    } catch (const xml::ParseError& e) {
        // rfind with position 0 compares only the beginning, which keeps the number in the message
        // out of the check.
        EXPECT_EQ(std::string(e.what()).rfind("The start tag of <vehicle> holds more than", 0), 0u)
            << e.what();
    }
}

// The tree ends with this call while the record lives on, so a record must not point into the tree
// it was made from.
VehicleRecord flatten(const std::string& vehicle) {
    const auto tree = xml::ElementTree::parse_text(vehicle);
    return vehicle_to_list_ctrl_line(tree.root());
}

// The second <wim> replaces the timestamp but has no lane, so the id joins T2 with the lane of the
// first. In the list, an empty <w/> is an entry without a value, which keeps later entries at
// their index, and <w>3<i>9</i></w> counts only its own text. An empty <lp/> still makes an entry.
TEST(VehicleRecord, FlattensGroupsAndTags) {
    const auto record = flatten(
        "<vehicle a=\"x\"><wim b=\"y\"><ts>T1</ts><lane>1</lane><acws><w>1</w><w/><w>3<i>9</i>"
        "</w></acws></wim><anpr><lp/></anpr><empty/><wim><ts>T2</ts></wim></vehicle>");
    EXPECT_EQ(value_text(*find_value(record, "wim-ts")), "T2");
    EXPECT_EQ(value_text(*find_value(record, "anpr-lp")), "");
    EXPECT_EQ(vehicle_id(record), "T2_1");
    const auto& list = std::get<ValueList>(*find_value(record, "wim-acws"));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], "1");
    EXPECT_FALSE(list[1]);
    EXPECT_EQ(list[2], "3");
    EXPECT_EQ(record.size(), 4u);  // no attributes, nothing from the empty group
}

// One entry per tag, in the order the tags first came; a later element of a tag replaces its
// value where it stands, a list by a text and a text by a list alike.
TEST(VehicleRecord, KeepsFirstSeenOrderAndTheLaterValueOfATag) {
    const auto record = flatten(
        "<vehicle><wim><ts>T1</ts><lane>1</lane><acws><w>1</w><w>2</w></acws></wim>"
        "<anpr><lp>A</lp></anpr>"
        "<wim><acws>none</acws><ts><x>9</x><x/></ts><v>3</v><lane>2</lane></wim>"
        "<anpr><lp>B</lp></anpr></vehicle>");
    std::vector<std::string> keys;
    for (const auto& [key, value] : record) keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"wim-ts", "wim-lane", "wim-acws", "anpr-lp", "wim-v"}));
    EXPECT_EQ(std::get<ValueList>(*find_value(record, "wim-ts")), (ValueList{"9", std::nullopt}));
    EXPECT_EQ(std::get<std::string>(*find_value(record, "wim-acws")), "none");
    EXPECT_EQ(value_text(*find_value(record, "wim-lane")), "2");
    EXPECT_EQ(value_text(*find_value(record, "anpr-lp")), "B");

    // Thousands of tags, each sent twice, in groups whose names repeat: one entry each, in the
    // order of their first coming, with their second values.
    std::string vehicle = "<vehicle>";
    // 40 groups of 50 tags give 2000 keys, each sent with 0 and then with 1. Entry 1234 is
    // therefore g24-t34, as 1234 / 50 is 24 with 34 left over, and its value is 1.
    for (int round = 0; round < 2; ++round)
        for (int group = 0; group < 40; ++group) {
            vehicle += "<g" + std::to_string(group) + ">";
            for (int tag = 0; tag < 50; ++tag)
                vehicle += "<t" + std::to_string(tag) + ">" + std::to_string(round) + "</t" +
                           std::to_string(tag) + ">";
            vehicle += "</g" + std::to_string(group) + ">";
        }
    const auto many = flatten(vehicle + "</vehicle>");
    ASSERT_EQ(many.size(), 2000u);
    for (std::size_t i = 0; i < many.size(); ++i) {
        EXPECT_EQ(many[i].first, "g" + std::to_string(i / 50) + "-t" + std::to_string(i % 50));
        EXPECT_EQ(std::get<std::string>(many[i].second), "1");
    }
}

TEST(Cells, ConvertValueRoundsHalfEvenAndKeepsOneDecimal) {
    // 0.125 is exact in binary and a true tie, so it goes to the even 0.12. 2.675 is stored
    // slightly below its decimal value and gives 2.67. Blanks around the number do not matter: "
    // 20 " times 0.1019716213 is 2.0394, shown as 2.04.
    const struct {
        const char* text;
        double factor;
        const char* shown;
    } cases[] = {{"12", 1.0, "12.0"},    {"10", 3.6, "36.0"},    {"100", 101.9716213, "10197.16"},
                 {"2.675", 1.0, "2.67"}, {"0.125", 1.0, "0.12"}, {" 20 ", 0.1019716213, "2.04"}};
    for (const auto& c : cases) EXPECT_EQ(convert_value(c.text, c.factor), c.shown) << c.text;
    EXPECT_FALSE(convert_value("Data mismatch", 1.0));
}

// The record holds one value for each path of cell_text: a number, a text where a number is due, a
// list, and a single text under the multi-valued tag wim-sss. cell() builds its plan anew at each
// call, so a test may change `multi` or `units` between calls. Log lines gather in `lines`.
struct CellCase : ::testing::Test {
    helpers::vehicle_tags::MultiTags multi{{"wim-acws", "8"}, {"wim-sss", "2"}};
    UnitTable units{{"velocity", "km/h"}, {"weight", "t"}, {"distance", "m"}, {"temperature", "C"}};
    std::vector<std::pair<int, std::string>> lines;
    CellLog log = [this](int level, const std::string& text) { lines.emplace_back(level, text); };
    VehicleRecord record = flatten(
        "<vehicle><wim><ts>T</ts><lane>1</lane><v>10</v><gvw>heavy</gvw><acws><w>10</w><w>20</w>"
        "</acws><sss>5</sss></wim></vehicle>");
    std::string cell(const std::string& title) {
        return cell_text(record,
                         column_plan(title, helpers::vehicle_tags::tag_names(), multi, units), log);
    }
};

TEST_F(CellCase, ConvertsSingleAndNumberedColumns) {
    EXPECT_EQ(cell("velocity"), "36.0");
    // Columns count from 1, so axle 2 takes the second weight, 20, and shows it in tonnes as 2.04.
    EXPECT_EQ(cell("axle 2 weight"), "2.04");
    EXPECT_EQ(cell("wim-ts"), "T");
    EXPECT_TRUE(lines.empty());
}

// `lines` is cleared between the steps so that index 0 is the line of the latest cell; at() turns
// a missing line into a failure. Text that is no number is still shown, with an error logged. A
// missing index, a multi-valued tag without a number and an unknown key give an empty cell.
TEST_F(CellCase, FaultsLeaveTheCellEmptyOrUnconvertedWithTheirLines) {
    EXPECT_EQ(cell("gross weight"), "heavy");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, log::ERROR);
    EXPECT_TRUE(lines[0].second.starts_with("Data mismatch when setting item:"));
    lines.clear();
    EXPECT_EQ(cell("axle 3 weight"), "");
    EXPECT_EQ(lines.at(0).second,
              "Index for axle 3 weight (wim-acws) does not exist. Skipping ...");
    lines.clear();
    EXPECT_EQ(cell("wim-sss"), "");
    EXPECT_EQ(lines.at(0).second,
              "Tried to handle a group item, but an error occurred for "
              "wim-sss. Value must contain a number.");
    lines.clear();
    EXPECT_EQ(cell("wim-trace"), "");
    EXPECT_EQ(lines.at(0).second, "Key for wim-trace (wim-trace) does not exist. Skipping ...");
}

TEST_F(CellCase, SingleTextUnderMultiTagIsOneEntryAndListUnderSingleIsJoined) {
    // The names map both ways, tag to title and title to tag, with (n) in the place of the column
    // number.
    const helpers::vehicle_tags::TagNames names{{"wim-sss", "sss (n)"}, {"sss (n)", "wim-sss"}};
    EXPECT_EQ(cell_text(record, column_plan("sss 1", names, multi, units), log), "5");
    EXPECT_EQ(cell_text(record, column_plan("sss 2", names, multi, units), log), "");
    // Without `multi` the whole list goes into one cell, joined by commas. Clearing `units` as
    // well leaves the weights as they were sent.
    multi.clear();
    units.clear();
    EXPECT_EQ(cell("axle 1 weight"), "10,20");  // wim-acws, no longer multi-valued
    EXPECT_EQ(cell_text(record, column_plan("wim-acws", {}, multi, units), log), "10,20");
}

}  // namespace
