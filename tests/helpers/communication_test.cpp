/*
 * Checks the messages sent to the service and the reading of its replies, first as plain functions
 * on strings, then over a loopback connection to a fake service. In the connected tests a
 * misbehaviour is set on the fake first, then a request is sent and the result or the fault is
 * compared. There are two ways to read a reply: get_xml_response half-closes and reads until the
 * service closes, while read_document stops at the end of the document and leaves the connection
 * open. The same misbehaviour can therefore surface as a different error in each. Text helpers for
 * showing logs are covered at the end.
 */
#include "helpers/communication.h"

#include <gtest/gtest.h>

#include <thread>

#include "fakes/fake_service.h"

namespace {

using namespace helpers::communication;
using helpers::tcp_client::Canceller;
using helpers::tcp_client::ErrorKind;
using helpers::tcp_client::NetError;
using namespace std::chrono_literals;
namespace xml = vorpel_helpers::xml;
using Fake = ovu_test::FakeService;

// Sets only the kind of misbehaviour and leaves the other fields of the rule at their defaults.
Fake::Rule rule(Fake::Misbehaviour what) {
    Fake::Rule r;
    r.what = what;
    return r;
}

TEST(FormMessage, CommandsHaveTheirExactBytes) {
    // The expected text is built from the same constant as the message, so it cannot reveal a
    // wrong command name. The size can: the frame takes 31 bytes, so 38 leaves 7 for the name.
    const struct {
        const char* type;
        std::size_t size;
    } cases[] = {{CMD_ALIVE, 38},  {CMD_CONF_REQUEST, 43},  {CMD_RESET, 38},
                 {CMD_REBOOT, 37}, {CMD_HYST_SHUTDOWN, 44}, {CMD_ZLVSTAT, 47}};
    for (const auto& c : cases) {
        const std::string bytes = form_message({}, c.type);
        EXPECT_EQ(bytes, std::string("<i-message type=\"") + c.type + "\"></i-message>");
        EXPECT_EQ(bytes.size(), c.size) << c.type;
    }
    const std::string log = form_message({{"module_name", "rcv1"}}, CMD_DOWNLOAD_LOG);
    EXPECT_EQ(log, "<i-message type=\"download_log\"><module_name>rcv1</module_name></i-message>");
    EXPECT_EQ(log.size(), 74u);
}

TEST(FormMessage, ArgumentsInOrderEscapedAndNeverSelfClosing) {
    // The order is that of the arguments, not of the alphabet. An empty value keeps its separate
    // end tag, and so does <col>, which an HTML writer would leave unclosed.
    EXPECT_EQ(form_message({{"b", "2"}, {"a", ""}, {"col", "x"}}, "t"),
              "<i-message type=\"t\"><b>2</b><a></a><col>x</col></i-message>");
    // Characters outside ASCII travel as decimal references, \xC3\xA9 as 233 and \xE2\x82\xAC as
    // 8364, so these bytes do not depend on an encoding.
    EXPECT_EQ(form_message({{"v", "a&b<c>d \xC3\xA9\xE2\x82\xAC"}}, "t"),
              "<i-message type=\"t\"><v>a&amp;b&lt;c&gt;d &#233;&#8364;</v></i-message>");
    // An element name cannot start with a digit, and \xff is not UTF-8. Both are refused with an
    // exception before there are bytes to send.
    EXPECT_THROW(form_message({{"1bad", "x"}}, "t"), std::invalid_argument);
    EXPECT_THROW(form_message({{"v", "\xff"}}, "t"), std::invalid_argument);
}

TEST(ConfMessage, ConfigurationSetWithDeletionList) {
    // Here empty elements do close themselves, as <delete/> and <camera/>, unlike the arguments of
    // form_message. <delete> is written even when nothing is to be deleted.
    EXPECT_EQ(conf_message_toml({{"global", "a = 1\n"}}, {}),
              "<i-message type=\"conf\"><delete/><confs><global>a = 1\n</global></confs>"
              "</i-message>");
    // The deletion list takes short kinds and writes element names: cam becomes camera, rcv
    // becomes acquisition, lrm stays. Quotes and line breaks of the TOML text pass unchanged; only
    // markup characters and those outside ASCII are replaced.
    const std::string bytes = conf_message_toml(
        {{"global", "site = \"Z\xC3\xBCrich\"\n[x]\nb = \"<&>\"\n"}, {"camera", ""}},
        {{"cam", "cam2"}, {"lrm", "lrm1"}, {"rcv", "rcv3"}});
    EXPECT_NE(bytes.find("<delete><camera>cam2</camera><lrm>lrm1</lrm>"
                         "<acquisition>rcv3</acquisition></delete><confs>"),
              std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("site = \"Z&#252;rich\"\n[x]\nb = \"&lt;&amp;&gt;\"\n"), std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("<camera/></confs></i-message>"), std::string::npos) << bytes;
    // Names that cannot be elements never reach the wire.
    EXPECT_THROW(conf_message_toml({{"bad name", ""}}, {}), std::invalid_argument);
    // XML itself would allow this letter in a name, but here names must be ASCII. The kinds of the
    // deletion list are checked as well as the names of the configurations.
    EXPECT_THROW(conf_message_toml({{"caf\xC3\xA9", ""}}, {}), std::invalid_argument);
    EXPECT_THROW(conf_message_toml({}, {{"x<y", "m"}}), std::invalid_argument);
}

TEST(ConfMessage, XmlConfigurationInsideTheFrame) {
    const auto conf = xml::ElementTree::parse_text("<conf><a>\xC3\xA9</a><modules/></conf>");
    // The element goes straight into the frame, without the <delete> and <confs> that the TOML
    // form has.
    EXPECT_EQ(conf_message_xml(conf.root()),
              "<i-message type=\"conf\"><conf><a>&#233;</a><modules/></conf></i-message>");
}

TEST(AliveReply, FormSiteAndStatus) {
    // The form is the whole number at the start of the version, so 5.3 gives 5 and " 4.2.1" gives
    // 4; without a version it is 4. An empty <site/> is an empty name, while a missing one is no
    // name. Only the exact text OK counts as good. In the last case the declared latin1 is ignored
    // and the bytes are read as UTF-8.
    const struct {
        std::string reply;
        int form;
        std::optional<std::string> site;
        bool ok;
    } cases[] = {
        {"<r><status>OK</status></r>", 4, std::nullopt, true},
        {"<r><status>OK</status><version>5.3</version><site>S1</site></r>", 5, "S1", true},
        {"<r><status>OK</status><version> 4.2.1</version></r>", 4, std::nullopt, true},
        {"<r><status>OK</status><version>6</version><site/></r>", 6, "", true},
        {"<r><status>ERROR</status><version>5</version></r>", 5, std::nullopt, false},
        {"<r><status>ok</status></r>", 4, std::nullopt, false},
        {"<r><status/></r>", 4, std::nullopt, false},
        {"<?xml version='1.0' encoding='latin1'?><r><status>OK</status><site>\xC3\xA9</site>"
         "<version>5</version></r>",
         5, "\xC3\xA9", true},
    };
    for (const auto& c : cases) {
        const AliveReply reply = read_alive_reply(c.reply);
        EXPECT_EQ(reply.form, c.form) << c.reply;
        EXPECT_EQ(reply.site, c.site) << c.reply;
        EXPECT_EQ(reply.ok(), c.ok) << c.reply;
    }
    // An empty <status/> is a readable reply that is not ok, but a missing status is a fault. So
    // is a version that does not begin with a number, such as an empty one or v5. The type of the
    // exception is left open.
    for (const std::string bad :
         {"", "<r><version>5</version></r>", "<r><status>OK</status><version/></r>",
          "<r><status>OK</status><version>v5</version></r>", "<r><status>OK</status>",
          "<r><status>\xff</status></r>", "not xml"})
        EXPECT_ANY_THROW(read_alive_reply(bad)) << bad;
}

TEST(Base64, SkipsLineBreaksAndRejectsBrokenData) {
    EXPECT_EQ(decode_base64_relaxed("aGVsbG8g\nd29y\r\nbGQ="), "hello world");
    EXPECT_EQ(decode_base64_relaxed("aGVsbG8gd29ybGQ="), "hello world");
    EXPECT_EQ(decode_base64_relaxed(""), "");
    EXPECT_EQ(decode_base64_relaxed("YQ=="), "a");
    // Five characters do not make whole groups of four. In the next line the data goes on after
    // its padding, which is refused and not read as two joined texts.
    EXPECT_THROW(decode_base64_relaxed("YWJjZ"), std::runtime_error);
    EXPECT_THROW(decode_base64_relaxed("YQ==YQ=="), std::runtime_error);
}

TEST(Statistics, RowsSortedByNameWithTextOrItems) {
    // Rows of equal name keep their document order, so 1 stays before 1b. An entry with text gives
    // one row and its children are passed over; that holds for <ws> too, whose text is only a line
    // break and blanks. Without text each child gives a row named after both, showing its
    // attributes in the order sent. An entry with neither, like <empty/>, gives no row, and the
    // comment is skipped.
    const auto rows = statistics_rows(
        "<s><b>2</b><a>1</a><c>3</c><a>1b</a>"
        "<cpu><load min=\"0\" max=\"12\"/><load/></cpu>"
        "<mixed>text<sub x=\"1\"/></mixed><empty/>"
        "<ws>\n  <item q=\"it's\"/></ws><!-- note --></s>");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a", "1"},
        {"a", "1b"},
        {"b", "2"},
        {"c", "3"},
        {"cpu load", "{'min': '0', 'max': '12'}"},
        {"cpu load", "{}"},
        {"mixed", "text"},
        {"ws", "\n  "},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(statistics_rows("<s/>").empty());
    EXPECT_THROW(statistics_rows("<s>"), xml::ParseError);
}

// Each entry of the report is an element of its own name: a report of more entries than other
// documents hold distinct names reads whole.
TEST(Statistics, AReportOfMoreNamesThanOtherDocumentsHoldIsRead) {
    std::string report = "<s>";
    // `<=` makes one name more than the bound, and <s> adds another. The refusal by parse_text
    // proves that the report really passes the bound which statistics_rows has to lift.
    for (std::size_t i = 0; i <= xml::MAX_DISTINCT_NAMES; ++i)
        report += "<e" + std::to_string(i) + ">1</e" + std::to_string(i) + ">";
    report += "</s>";
    EXPECT_THROW(xml::ElementTree::parse_text(report), xml::BoundError);
    EXPECT_EQ(statistics_rows(report).size(), xml::MAX_DISTINCT_NAMES + 1);
}

TEST(IncrementalReader, CompleteOnlyWhenTheDocumentEnds) {
    const std::string doc = "<?xml version=\"1.0\"?><r><status>OK</status><t>\xC3\xA9</t></r>";
    // Every split, also inside the two-byte character, gives the same document.
    for (std::size_t cut = 1; cut < doc.size(); ++cut) {
        xml::IncrementalReader reader;
        EXPECT_FALSE(reader.feed(doc.substr(0, cut))) << cut;
        // The bytes of <next> after the root's end tag must neither spoil the finished document
        // nor hold it back.
        EXPECT_TRUE(reader.feed(doc.substr(cut) + "<next>")) << cut;
        EXPECT_EQ(reader.take().root().findtext("t"), "\xC3\xA9");
    }
    // A fault so near the end of the bytes that more could change its message is told once
    // they have ended.
    xml::IncrementalReader garbage;
    EXPECT_FALSE(garbage.feed("\xff\xfe<<< & no"));
    EXPECT_THROW(garbage.end_of_input(), xml::ParseError);
    xml::IncrementalReader small(16);
    // 23 bytes against a cap of 16. The size is judged while the document is still open, so a
    // reply that never ends cannot grow without limit.
    EXPECT_THROW(small.feed("<r>" + std::string(20, 'a')), xml::TooLargeError);
}

// Each test gets a fake service of its own, so misbehaviours, warnings and the count of sent
// messages do not carry over from one test to the next.
class Exchange : public ::testing::Test {
  protected:
    // Runs one exchange with a fresh canceller that nobody triggers. The two callbacks record what
    // the caller would see: warnings as text, and the number of times a message was reported as
    // sent.
    std::optional<xml::ElementTree> ask(std::string_view message,
                                        std::chrono::milliseconds timeout = 2s,
                                        std::size_t cap = MAX_REPLY_BYTES) {
        return get_xml_response(
            endpoint, message, std::make_shared<Canceller>(),
            [this](const std::string& w) { warnings.push_back(w); }, [this] { ++sent; }, timeout,
            cap);
    }
    Fake fake;
    // Must stay below `fake`: members are set up in the order of their declaration, and this one
    // needs the port of a fake that already exists.
    Endpoint endpoint{"127.0.0.1", fake.port_text()};
    std::vector<std::string> warnings;
    int sent = 0;
};

TEST_F(Exchange, ReadsTheWholeReplyAfterHalfClosing) {
    fake.set_log("rcv1", std::string(5000, 'x'));
    // Pieces of uneven size make the reply arrive in several reads, so the content comes out whole
    // only if they are joined.
    fake.misbehave(CMD_DOWNLOAD_LOG, Fake::pieces({1, 700, 3}));
    const auto reply = ask(form_message({{"module_name", "rcv1"}}, CMD_DOWNLOAD_LOG));
    ASSERT_TRUE(reply);
    EXPECT_EQ(decode_base64_relaxed(*child_text(reply->root(), R_CONTENT)), std::string(5000, 'x'));
    EXPECT_EQ(sent, 1);
    // The fake works on its own thread, so wait for its record of the request before looking at
    // the connection. client_done then tells that the client ended its sending side.
    ASSERT_TRUE(fake.wait_for(CMD_DOWNLOAD_LOG, 1));
    EXPECT_TRUE(fake.connections_of(CMD_DOWNLOAD_LOG)[0].client_done);
}

// Failing to connect is an expected state: the caller gets an empty result and one warning, not an
// exception. A port that nobody listens on and a port text that is no number have different
// warnings. Nothing was sent in either case, so the count stays 0.
TEST_F(Exchange, NoConnectionGivesNothingAndTheWarning) {
    fake.set_listening(Fake::Port::communication, false);
    EXPECT_FALSE(ask(form_message({}, CMD_ZLVSTAT)));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "Connecting to to ZeLVO-I on 127.0.0.1:" + fake.port_text() + " failed.");
    endpoint.port = "81a3";
    EXPECT_FALSE(ask(form_message({}, CMD_ZLVSTAT)));
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[1].rfind("Connection failed to IP 127.0.0.1:81a3: ", 0), 0u) << warnings[1];
    EXPECT_EQ(sent, 0);
}

TEST_F(Exchange, FaultsAfterConnectingReachTheCaller) {
    // Only the time-out is waited for; a reset comes whenever the fake's thread runs.
    const auto expect_net = [&](ErrorKind kind) {
        // Written out with try and catch because the kind of the error matters, not just its type.
        try {
            ask(form_message({}, CMD_ZLVSTAT), kind == ErrorKind::timed_out ? 500ms : 5s);
            ADD_FAILURE() << "no error";
        } catch (const NetError& e) {
            EXPECT_EQ(e.kind(), kind) << e.what();
        }
    };
    fake.misbehave(CMD_ZLVSTAT, Fake::Misbehaviour::close_without_reply, 1);
    // Reading to the close takes an orderly close as the end of the reply, so what fails is
    // parsing an empty text. The same misbehaviour gives a reset in read_document, which is still
    // waiting for its document.
    EXPECT_THROW(ask(form_message({}, CMD_ZLVSTAT)), xml::ParseError);
    fake.misbehave(CMD_ZLVSTAT, Fake::Misbehaviour::never_answer, 1);
    expect_net(ErrorKind::timed_out);
    fake.misbehave(CMD_ZLVSTAT, Fake::Misbehaviour::reset_before_reply, 1);
    expect_net(ErrorKind::reset);
    fake.misbehave(CMD_ZLVSTAT, Fake::Misbehaviour::garbage, 1);
    EXPECT_THROW(ask(form_message({}, CMD_ZLVSTAT)), xml::ParseError);
    fake.misbehave(CMD_ZLVSTAT, Fake::oversize(1 << 20), 1);
    // The reply of 1 << 20 bytes, 1048576, is far above the cap of 100000 given here.
    EXPECT_THROW(ask(form_message({}, CMD_ZLVSTAT), 2s, 100000), xml::TooLargeError);
    // Warnings belong to failed connections only; once connected, a fault reaches the caller as an
    // exception alone.
    EXPECT_TRUE(warnings.empty());
}

TEST_F(Exchange, DocumentReadEndsWithoutTheServiceClosing) {
    fake.set_form(5);
    fake.misbehave(CMD_CONF_REQUEST, Fake::pieces({10, 2048, 7}));
    helpers::tcp_client::TcpClient client;
    client.connect("127.0.0.1", fake.port_text(), 2s);
    client.send_all(form_message({}, CMD_CONF_REQUEST), 2s);
    const auto tree = read_document(client, 2s);
    EXPECT_EQ(child_text(tree.root(), R_STATUS), "OK");
    EXPECT_TRUE(tree.root().find(R_VERSION));
    EXPECT_EQ(tree.root().find(R_CONF).children().front().tag(), "global");
    // The fake saw a complete request although the client never closed.
    ASSERT_TRUE(fake.wait_for(CMD_CONF_REQUEST, 1));
    // `client` is still in scope, so its connection is open at this point. Ending it earlier would
    // make the check meaningless.
    EXPECT_FALSE(fake.connections_of(CMD_CONF_REQUEST)[0].client_done);
}

TEST_F(Exchange, DocumentCutInsideACharacterReadsWhole) {
    fake.set_confs({{"global", "site = \"Z\xC3\xBCrich\"\n"}});
    const std::string request = form_message({}, CMD_CONF_REQUEST);
    // The fake is asked for its exact reply beforehand, so the place of the cut can be worked out
    // from the bytes it will send.
    const std::string reply = fake.reply_for(request);
    // One past \xC3, so the first piece ends with the first byte of the two-byte character and the
    // second piece is \xBC alone.
    const std::size_t inside = reply.find('\xC3') + 1;
    fake.misbehave(CMD_CONF_REQUEST, Fake::pieces({inside, 1}, 100ms), 1);
    helpers::tcp_client::TcpClient client;
    client.connect("127.0.0.1", fake.port_text(), 2s);
    client.send_all(request, 2s);
    const auto tree = read_document(client, 2s);
    EXPECT_EQ(tree.root().find(R_CONF).findtext("global"), "site = \"Z\xC3\xBCrich\"\n");
}

TEST_F(Exchange, DocumentReadFailsOnEarlyCloseStallAndEndlessData) {
    // Only the stall ends by the time-out. Every other read ends by what the fake does, however
    // late its connection's thread gets to run, so those are given time enough; a time-out there
    // would be the wrong fault.
    const auto attempt = [&](Fake::Misbehaviour what, std::chrono::milliseconds timeout,
                             std::size_t cap = MAX_REPLY_BYTES) {
        fake.misbehave(CMD_CONF_REQUEST, rule(what), 1);
        helpers::tcp_client::TcpClient client;
        client.connect("127.0.0.1", fake.port_text(), 2s);
        client.send_all(form_message({}, CMD_CONF_REQUEST), 2s);
        read_document(client, timeout, cap);
    };
    const struct {
        Fake::Misbehaviour what;
        std::chrono::milliseconds timeout;
        ErrorKind kind;
    } net_faults[] = {{Fake::Misbehaviour::close_without_reply, 5s, ErrorKind::reset},
                      {Fake::Misbehaviour::reset_mid_reply, 5s, ErrorKind::reset},
                      {Fake::Misbehaviour::never_answer, 300ms, ErrorKind::timed_out}};
    for (const auto& f : net_faults) {
        SCOPED_TRACE(static_cast<int>(f.what));
        try {
            attempt(f.what, f.timeout);
            ADD_FAILURE() << "no error";
        } catch (const NetError& e) {
            EXPECT_EQ(e.kind(), f.kind) << e.what();
        }
    }
    // Data that never ends is stopped by the cap of one mebibyte, well before the time-out would
    // be the reason.
    EXPECT_THROW(attempt(Fake::Misbehaviour::endless, 5s, 1 << 20), xml::TooLargeError);
    EXPECT_THROW(attempt(Fake::Misbehaviour::garbage, 5s), xml::ParseError);
}

// A reply whose element carries a megabyte or two of attributes, which libxml2 would take
// minutes to read, is refused at once with a clear message: through the download's read, which
// stops at the document's end, and through the module log's exchange, which reads to the close.
TEST_F(Exchange, AReplyWithMoreAttributesThanAnyReplyHoldsIsRefused) {
    for (const std::size_t size : {std::size_t{1} << 20, std::size_t{2} << 20}) {
        SCOPED_TRACE(size);
        std::string reply = "<reply><status>OK</status><conf";
        // Adds attributes until the text reaches the wanted size. Their names are numbered because
        // a repeated attribute is an error in itself and would hide the one meant here.
        for (std::size_t i = 0; reply.size() < size; ++i)
            reply += " a" + std::to_string(i) + "=\"x\"";
        reply += "/></reply>";
        // Both ways of reading must fail with the very same text, which names the element and the
        // bound, so the check takes the read as a callable.
        const auto expect_refused = [](const auto& read) {
            try {
                read();
                ADD_FAILURE() << "read";
            } catch (const xml::ParseError& e) {
                EXPECT_EQ(std::string(e.what()),
                          "The start tag of <conf> holds more than " +
                              std::to_string(xml::MAX_START_TAG_ATTRIBUTES) +
                              " attributes, more than any document read here holds.");
            }
        };
        fake.misbehave(CMD_CONF_REQUEST, Fake::reply_bytes(reply), 1);
        expect_refused([&] {
            helpers::tcp_client::TcpClient client;
            client.connect("127.0.0.1", fake.port_text(), 5s);
            client.send_all(form_message({}, CMD_CONF_REQUEST), 5s);
            read_document(client, 5s);
        });
        fake.misbehave(CMD_DOWNLOAD_LOG, Fake::reply_bytes(reply), 1);
        expect_refused([&] { ask(form_message({{"module_name", "rcv1"}}, CMD_DOWNLOAD_LOG), 5s); });
    }
}

// The literals are split after \xff because a hex escape takes in all hex digits that follow, and
// the b would become part of it.
TEST(Text, InvalidUtf8ShownAsReplacementAndCutsKeepCharacters) {
    EXPECT_EQ(to_valid_utf8("a\xff"
                            "b\xC3\xA9"),
              "a\xEF\xBF\xBD"
              "b\xC3\xA9");
    // The length counts characters, not bytes: 2 keeps four of the six bytes. A length beyond the
    // text returns it whole.
    EXPECT_EQ(cut_text("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(cut_text("abc", 300), "abc");
}

TEST(Text, SlicesEndAfterLineBreaksAndNeverSplitACharacterOrALineEnd) {
    using Slices = std::vector<std::string_view>;
    // With a limit of 4 the window over "ab\ncd\nef" is "ab\nc", so the cut goes back to just
    // after the line break. Where the limit falls inside a character or between CR and LF, the
    // piece grows past it: "abc\r\n" has 5 bytes.
    const struct {
        std::string text;
        std::size_t limit;
        Slices slices;
    } cases[] = {
        {"", 4, {}},
        {"abc", 4, {"abc"}},
        {"ab\ncd\nef", 4, {"ab\n", "cd\n", "ef"}},
        {"a\nbcdef", 4, {"a\n", "bcde", "f"}},  // no line break in the window: cut at the limit
        {"aaa\xC3\xA9"
         "b",
         4,
         {"aaa\xC3\xA9", "b"}},             // not inside a character
        {"abc\r\nd", 4, {"abc\r\n", "d"}},  // not between CR and LF
        {"abc\rde", 4, {"abc\r", "de"}},    // a lone CR ends nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_slices(c.text, c.limit), c.slices);
    }
    // A large text of mixed lines joins again from pieces that keep to the limit.
    std::string text;
    // Mixes the hard cases: lines from empty to 96 letters, a two-byte character in every third,
    // and both kinds of line end. Every seventh line has 1500 letters more, which is beyond the
    // limit of 1000 and forces cuts inside a line.
    for (int i = 0; i < 5000; ++i)
        text += std::string(static_cast<std::size_t>(i % 97), 'x') + (i % 3 ? "" : "\xC3\xA9") +
                (i % 7 ? "" : std::string(1500, 'y')) + (i % 5 ? "\n" : "\r\n");
    std::string joined;
    for (const auto slice : text_slices(text, 1000)) {
        // The 3 bytes over the limit are the most that finishing a character can add, as UTF-8
        // uses at most four bytes for one.
        EXPECT_LE(slice.size(), 1003u);
        // Where a piece was cut inside a line, the next one starts with a whole character.
        EXPECT_NE(static_cast<unsigned char>(slice.front()) & 0xC0, 0x80);
        EXPECT_NE(slice.front(), '\n');
        joined += slice;
    }
    // Equality shows that no byte was lost, doubled or moved between the pieces. They are views
    // into `text`, which must stay unchanged while they are in use.
    EXPECT_EQ(joined, text);
}

}  // namespace
