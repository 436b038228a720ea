// Configuration-set documents: creation, filling, module merge, text round trips, built-in
// tables and redundant-key removal, with the log lines they write.
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "vorpel_helpers/i_conf_manager.h"
#include "vorpel_helpers/log.h"

namespace i_conf = vorpel_helpers::i_conf_manager;
namespace toml = vorpel_helpers::toml;
namespace vlog = vorpel_helpers::log;
using toml::Array;
using toml::Table;
using toml::Value;

namespace {

// Only the level and the text of a record are kept, because those are what the tests compare.
// Logger name and source position are dropped, so moving code around does not upset an
// expectation.
struct Line {
    int level;
    std::string message;
};

// Stores records in memory instead of writing them, in the order in which they arrive, so a test
// can check the sequence as well as the texts.
class CaptureHandler : public vlog::Handler {
  public:
    std::vector<Line> lines;

  protected:
    // Copies the message out of the record, so a captured line stays usable after the log call has
    // returned. The string argument is left unnamed because it is not used.
    void emit(const std::string&, const vlog::Record& record) override {
        lines.push_back({record.level, record.message});
    }
};

// Collects what the main logger writes during a test, at every level.
class MainLogCapture {
  public:
    // Depends on the declaration order of the members: logger_ is bound first, and old_level_ then
    // reads the level through it. Declaring old_level_ before logger_ would read through a
    // reference that is not yet bound.
    MainLogCapture() : logger_(vlog::get_logger()), old_level_(logger_.level()) {
        // Lowered so that INFO lines are captured whatever level was in force before; otherwise a
        // test expecting them would depend on what ran earlier.
        logger_.set_level(vlog::DEBUG);
        logger_.add_handler(handler_);
    }
    // Undoes both changes. The main logger outlives the test, so a handler left behind would go on
    // collecting and the lowered level would leak into later tests. Nested captures unwind in
    // reverse order, each restoring the level it found.
    ~MainLogCapture() {
        logger_.remove_handler(handler_);
        logger_.set_level(old_level_);
    }
    // Returns the live list, not a snapshot: lines logged after the call appear in it too, and it
    // is valid only as long as the handler is.
    const std::vector<Line>& lines() const { return handler_->lines; }
    // Builds a new list of texts without levels, for comparing a whole run of messages in one
    // expectation.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& line : lines()) {
            out.push_back(line.message);
        }
        return out;
    }

  private:
    vlog::Logger& logger_;
    int old_level_;
    // Shared ownership lets the same pointer be handed to add_handler and later to remove_handler,
    // while this object can still read the collected lines.
    std::shared_ptr<CaptureHandler> handler_ = std::make_shared<CaptureHandler>();
};

// regex_match must cover the whole text, so exactly twelve lowercase hex digits pass:
// "0a1b2c3d4e5f" does, while eleven digits, capitals or a trailing space do not.
bool is_machine_id(const std::string& text) {
    return std::regex_match(text, std::regex("[0-9a-f]{12}"));
}

// Checks key order, which value equality ignores: { a = 1, b = 2 } equals { b = 2, a = 1 }. It
// recurses through tables held directly in tables, not those inside arrays, and `where` grows into
// a path such as "$.cam1.offset" that names the place in a failure.
void expect_same_order(const Table& a, const Table& b, const std::string& where = "$") {
    // The assertion must come before the loop: equal key lists guarantee that b.at(key) finds each
    // key. A failure returns from this level of the recursion only, so the caller goes on with its
    // next key.
    ASSERT_EQ(a.keys(), b.keys()) << where;
    for (const auto& [key, value] : a) {
        if (value.is_table()) {
            expect_same_order(value.as_table(), b.at(key).as_table(), where + "." + key);
        }
    }
}

// Writes the document, reads it back, and compares values, then key order, then a second writing
// of the result. Only the two written forms must agree; text that a test parsed in the first place
// may be laid out differently.
void expect_text_round_trip(const i_conf::TOMLDocument& doc) {
    const std::string bytes = i_conf::serialize_conf(doc);
    const i_conf::TOMLDocument back = i_conf::deserialize_conf(bytes);
    EXPECT_TRUE(Value(Table(back)) == Value(Table(doc))) << bytes;
    expect_same_order(doc, back);
    // Equality lets 5 equal 5.0; the text of what came back shows any change of kind or form.
    EXPECT_EQ(i_conf::serialize_conf(back), bytes);
}

}  // namespace

// ------------------------------------------------------------------ init_toml and get_id

TEST(IConfInitToml, SiteAloneGivesGlobalThenEmptyDefault) {
    // With no device id given, init_toml has to fall back to the machine id, which differs per
    // host, so the test checks its shape here and splices the actual value into the expected text
    // below.
    const auto doc = i_conf::init_toml("generic");
    EXPECT_EQ(doc.keys(), (std::vector<std::string>{"GLOBAL", "DEFAULT"}));
    const Table& global = doc.at("GLOBAL").as_table();
    EXPECT_EQ(global.keys(), (std::vector<std::string>{"site_name", "device_id"}));
    EXPECT_EQ(global.at("site_name").as_string(), "generic");
    EXPECT_TRUE(is_machine_id(global.at("device_id").as_string()));
    EXPECT_TRUE(doc.at("DEFAULT").as_table().empty());

    // An empty DEFAULT still gets its header, preceded by a blank line, so the section survives
    // being written and read again.
    const std::string text = i_conf::serialize_conf(doc);
    EXPECT_EQ(text, "[GLOBAL]\nsite_name = \"generic\"\ndevice_id = \"" +
                        global.at("device_id").as_string() + "\"\n\n[DEFAULT]\n");
}

TEST(IConfInitToml, DeviceHashAndNestedDefaults) {
    // An empty device id counts as absent and gives the machine id, whereas the word "undefined"
    // is ordinary text and is stored as it stands.
    EXPECT_TRUE(is_machine_id(
        i_conf::init_toml("s", {}, "").at("GLOBAL").as_table().at("device_id").as_string()));
    EXPECT_EQ(i_conf::init_toml("s", {}, "undefined").at("GLOBAL").as_table().at("device_id"),
              Value("undefined"));

    // The `true` makes offset an inline table, so the test can see whether init_toml converts it
    // in the document and whether it leaves the caller's own table alone.
    const Table values{{"log_level", 30}, {"offset", Table({{"1", Array{0, 2}}}, true)}};
    const Table before = values;
    const auto doc = i_conf::init_toml("s", values, "dev");
    const Table& defaults_table = doc.at("DEFAULT").as_table();
    EXPECT_EQ(defaults_table.keys(), (std::vector<std::string>{"log_level", "offset"}));
    // The copy in the document has become a standard table, while the caller's is still inline:
    // the conversion must work on a copy, since callers pass shared tables such as those from
    // defaults().
    EXPECT_FALSE(defaults_table.at("offset").as_table().is_inline());
    EXPECT_TRUE(values.at("offset").as_table().is_inline());
    EXPECT_TRUE(Value(values) == Value(before));
}

TEST(IConfGetId, EmptyOrAbsentGivesMachineIdElseTheText) {
    EXPECT_TRUE(is_machine_id(i_conf::get_id()));
    EXPECT_TRUE(is_machine_id(i_conf::get_id("")));
    // Two calls must agree, because the id identifies the machine across documents.
    EXPECT_EQ(i_conf::get_id(), i_conf::get_id());
    // Only the empty text triggers the fallback. A single space is not trimmed and comes back as a
    // space.
    for (const char* text : {"undefined", "abc", " "}) {
        EXPECT_EQ(i_conf::get_id(text), text);
    }
}

// ------------------------------------------------------------------ _dict_to_toml

TEST(IConfDictToToml, NestedMappingsBecomeStandardTables) {
    // The source mixes a table two levels deep, an inline table, an empty table and an array, to
    // show that tables are converted at each depth while other values are stored as they are.
    Table doc;
    i_conf::_dict_to_toml(doc, Table{{"a", Table{{"b", Table{{"c", 1}}}}},
                                     {"inl", Table({{"x", 1}}, true)},
                                     {"empty", Table()},
                                     {"list", Array{1, "two"}}});
    EXPECT_EQ(doc.keys(), (std::vector<std::string>{"a", "inl", "empty", "list"}));
    const Table& b = doc.at("a").as_table().at("b").as_table();
    EXPECT_FALSE(b.is_inline());
    EXPECT_EQ(b.at("c"), Value(1));
    // The inline flag of the source is not carried over.
    EXPECT_FALSE(doc.at("inl").as_table().is_inline());
    EXPECT_TRUE(doc.at("empty").as_table().empty());
    EXPECT_FALSE(doc.at("empty").as_table().is_inline());
    EXPECT_TRUE(doc.at("list").is_array());
}

// Keys are copied one at a time in source order with no rollback: "a" is added, "b" collides and
// throws, "c" is never reached. The document therefore ends as b, a, with the old value 0 still
// under b, and a caller that catches the error holds a partly filled table.
TEST(IConfDictToToml, ExistingKeyFailsThereAndKeepsEarlierKeys) {
    Table doc{{"b", 0}};
    EXPECT_THROW(i_conf::_dict_to_toml(doc, Table{{"a", 1}, {"b", 2}, {"c", 3}}),
                 toml::DuplicateKeyError);
    EXPECT_EQ(doc.keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(doc.at("b"), Value(0));
}

// ------------------------------------------------------------------ get_sections, _get_module

TEST(IConfGetSections, ListsModuleTablesInOrder) {
    // GLOBAL and DEFAULT are not modules, so a fresh document has no sections to list.
    EXPECT_TRUE(i_conf::get_sections(i_conf::init_toml("s", {}, "d")).empty());
    // The two reserved names are matched with exact case: "default" and "Global" count as modules.
    // The result follows the order of the document and is not sorted.
    const auto doc =
        i_conf::deserialize_conf("[cam2]\n[GLOBAL]\n[default]\n[DEFAULT]\n[cam1]\n[Global]\n");
    EXPECT_EQ(i_conf::get_sections(doc),
              (std::vector<std::string>{"cam2", "default", "cam1", "Global"}));
}

// The merge starts from DEFAULT and lays the module over it. An overridden key keeps its DEFAULT
// position (b becomes 3 but stays second), and keys found only in the module follow at the end,
// which gives a, b, n, c.
TEST(IConfGetModule, MergesOverDefaultInDefaultsOrder) {
    auto doc = i_conf::deserialize_conf(
        "[DEFAULT]\na = 1\nb = 2\nn = { x = 1, y = 2 }\n"
        "[m]\nc = 4\nb = 3\nn = { x = 5 }\n");
    MainLogCapture log;
    Table merged = i_conf::_get_module(doc, "m");
    EXPECT_EQ(merged.keys(), (std::vector<std::string>{"a", "b", "n", "c"}));
    EXPECT_EQ(merged.at("a"), Value(1));
    EXPECT_EQ(merged.at("b"), Value(3));
    EXPECT_EQ(merged.at("c"), Value(4));
    // Shallow: the module's nested table replaces DEFAULT's whole.
    EXPECT_EQ(merged.at("n").as_table().keys(), (std::vector<std::string>{"x"}));

    // Changing the result must not reach the document: _get_module hands back an independent
    // table, so a caller may edit it without altering DEFAULT or the module.
    merged.append("added", 1);
    merged.at("a") = 99;
    EXPECT_EQ(doc.at("DEFAULT").as_table().at("b"), Value(2));
    EXPECT_EQ(doc.at("DEFAULT").as_table().at("a"), Value(1));
    EXPECT_FALSE(doc.at("m").as_table().contains("added"));
    EXPECT_TRUE(log.lines().empty());
}

// A missing DEFAULT is not an error: the module's own keys come back in their own order (b before
// a), and a single warning names the module.
TEST(IConfGetModule, WithoutDefaultWarnsAndReturnsTheModule) {
    const auto doc = i_conf::deserialize_conf("[m]\nb = 3\na = 1\n");
    MainLogCapture log;
    const Table got = i_conf::_get_module(doc, "m");
    EXPECT_EQ(got.keys(), (std::vector<std::string>{"b", "a"}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, vlog::WARNING);
    EXPECT_EQ(log.lines()[0].message, "Conf file containing m has no defaults!");

    // An unknown module name throws instead of giving an empty table, so a misspelt name cannot
    // pass for a module without settings.
    EXPECT_THROW(i_conf::_get_module(doc, "missing"), toml::KeyNotFoundError);
}

// ------------------------------------------------------------------ text

TEST(IConfText, AbsentOrEmptyTextGivesEmptyDocument) {
    // No argument, nullopt and empty text are equivalent, but malformed text throws a ParseError
    // and yields no partial document.
    EXPECT_TRUE(i_conf::deserialize_conf().empty());
    EXPECT_TRUE(i_conf::deserialize_conf(std::nullopt).empty());
    EXPECT_TRUE(i_conf::deserialize_conf("").empty());
    EXPECT_THROW(i_conf::deserialize_conf("[a]\nb = "), toml::ParseError);
}

TEST(IConfText, NonUtf8BytesAreReadAsLatin1) {
    // A lone 0xE9 followed by a quote is not valid UTF-8, so the bytes are taken as Latin-1, where
    // 0xE9 is é. In memory the text is UTF-8, hence the two bytes C3 A9.
    const auto doc = i_conf::deserialize_conf("[a]\nname = \"Caf\xe9\"\n");
    EXPECT_EQ(doc.at("a").as_table().at("name").as_string(), "Caf\xc3\xa9");
}

TEST(IConfText, NonAsciiIsWrittenAsUtf8) {
    auto doc = i_conf::init_toml("Čakovec", {}, "d");
    // The expected literal is split after \x8c because the next letter, a, is also a hex digit and
    // would be read as part of the escape.
    EXPECT_NE(i_conf::serialize_conf(doc).find("site_name = \"\xc4\x8c"
                                               "akovec\""),
              std::string::npos);
}

TEST(IConfText, DocumentsRoundTripWithTheirOrder) {
    auto made =
        i_conf::init_toml("site", Table{{"z", 1}, {"a", 0.2}, {"n", Table{{"k", "v"}}}}, "d");
    // The reference points at the table stored in the document, so the keys appended below become
    // part of `made`.
    Table& cam = made.append("cam1", Table()).as_table();
    cam.append("label", "Entry");
    cam.append("offset", Table{{"1", Array{0, 2}}});
    cam.append("port", 8080);
    // The value holds a backslash followed by n. If the writer left it unescaped inside a quoted
    // string, reading it back would give a line break.
    cam.append("path", "C:\\new\\cam");
    expect_text_round_trip(made);

    Table filled;
    // Builds the document through _dict_to_toml instead of init_toml, with tables nested three
    // deep and a float, 1e-5, that is written in exponent form.
    i_conf::_dict_to_toml(filled,
                          Table{{"GLOBAL", Table{{"site_name", "x"}}},
                                {"DEFAULT", Table{{"b", true}, {"a", 1e-5}}},
                                {"m", Table{{"deep", Table{{"deeper", Table{{"x", 1}}}}}}}});
    expect_text_round_trip(i_conf::TOMLDocument(filled));

    // Each text holds forms that are easy to lose: a key after an inline table, arrays of tables,
    // dotted keys with escapes, literal strings and date-times, then floats with whole values
    // beside a plain date and a plain time.
    for (const char* text : {
             "[m]\ninl = { b = 1, a = [1, 2] }\nafter = 1\n",
             "[[arr]]\nx = 1\n[[arr]]\nx = 2\n[m]\nq = 1\n",
             "[m]\nd.z = 1\nd.a = 2\nkey = \"Ørsted \\\"quoted\\\" \\\\ \\t\"\n",
             "[m]\nwin = 'C:\\Users\\new'\nwhen = 2024-01-02T03:04:05Z\n",
             "[m]\nwhole = 5.0\nzero = 0.0\nsmall = 1e-05\nday = 2024-01-02\nat = 03:04:05\n",
         }) {
        SCOPED_TRACE(text);
        expect_text_round_trip(i_conf::deserialize_conf(text));
    }
}

// ------------------------------------------------------------------ built-in tables

TEST(IConfDefaults, EntriesInOrderWithSortedKeys) {
    // The order of the entries is part of what is checked, not just the set of names, so a new
    // entry has to be added here in its place.
    const Table& d = i_conf::defaults();
    EXPECT_EQ(d.keys(),
              (std::vector<std::string>{"shared", "global", "aggr", "cam", "can", "comm", "efoy",
                                        "hist", "out", "ocli", "papago", "pic", "rcv", "stat"}));
    for (const auto& [name, entry] : d) {
        auto keys = entry.as_table().keys();
        // Keys inside an entry are sorted by byte value, unlike the entries themselves, which
        // start with shared and global.
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << name;
    }
    EXPECT_EQ(d.at("shared").as_table().keys(),
              (std::vector<std::string>{"log_level", "log_level_console", "log_level_dump",
                                        "rotating_log"}));
    EXPECT_EQ(d.at("stat").as_table().at("ntp_conf_path"), Value("/etc/ntp.conf"));
    EXPECT_EQ(d.at("stat").as_table().at("ovpn_path"), Value("/usr/sbin/openvpn"));
}

TEST(IConfDefaults, EveryBuiltInValueWithItsKind) {
    // Written inline, an entry shows each key, value and kind (0.0 against 0, 30 against "30").
    const std::pair<const char*, const char*> expected[] = {
        {"shared",
         "{ log_level = 30, log_level_console = 40, log_level_dump = 40, rotating_log = false }"},
        {"global", "{ allow_rollback = false, auto_update = true, update_channel = \"stable\" }"},
        {"aggr", "{ fuzziness = 0.0, matching_timeout = 0.0, save_to_disk = true }"},
        {"cam",
         "{ max_time_diff = 0.2, max_wait_time = 5, picture_type = \"overview\", port = 80, "
         "story = 0 }"},
        {"can",
         "{ ap_fwver = 1, interval = 30, relevant_for_listeners = \"t\", udp_e_ip = "
         "\"127.0.0.1\", udp_e_port = 9000, udp_rx_ip = \"0.0.0.0\", udp_rx_port = 8172, "
         "udp_tx_ip = \"192.168.1.20\", udp_tx_port = 1234 }"},
        {"comm", "{ port = 8173 }"},
        {"efoy", "{ host = \"192.168.1.30\", port = 10001, save_to_disk = true }"},
        {"hist",
         "{ baud = 9600, interval = 30, relevant_for_listeners = \"u\", serial_port = \"auto\", "
         "udp_ip = \"127.0.0.1\", udp_port = 9000, vpn_host = \"10.8.0.1\", vpn_ping_num = 0 }"},
        {"out", "{ heartbeat_interval = 0, port = 8170, save_data = true }"},
        {"ocli",
         "{ host = \"192.168.1.40\", max_idle_interval = 10, port = 8176, save_data = true }"},
        {"papago",
         "{ interval = 30, relevant_for_listeners = \"t\", udp_ip = \"127.0.0.1\", udp_port = "
         "9000 }"},
        {"pic", "{ port = 8171 }"},
        {"rcv", "{ save_original = false }"},
        {"stat",
         "{ host = \"10.8.0.1\", interval = 600, ntp_conf_path = \"/etc/ntp.conf\", ovpn_path = "
         "\"/usr/sbin/openvpn\", protocol = \"http\", save_curr_to_disk = false, url = "
         "\"/v1/agent/systems/register\" }"},
    };
    const Table& d = i_conf::defaults();
    // Without the size check an entry added to defaults() but not listed here would go unnoticed,
    // as the loop visits only the expected names.
    ASSERT_EQ(d.size(), std::size(expected));
    for (const auto& [name, text] : expected) {
        EXPECT_EQ(toml::write_value(d.at(name)), text) << name;
    }
}

TEST(IConfDefaults, FloatsStayFloatsInTheText) {
    // The built-in entries serve here as the DEFAULT values of new documents, the path on which a
    // float 0.0 could turn into an integer 0.
    const auto aggr = i_conf::init_toml("s", i_conf::defaults().at("aggr").as_table(), "d");
    const auto cam = i_conf::init_toml("s", i_conf::defaults().at("cam").as_table(), "d");
    const std::string text = i_conf::serialize_conf(aggr) + i_conf::serialize_conf(cam);
    // The line break in each pattern closes the number: "story = 0\n" does not match "story =
    // 0.0\n", so an integer that became a float would be caught.
    for (const char* line : {"fuzziness = 0.0\n", "matching_timeout = 0.0\n",
                             "max_time_diff = 0.2\n", "story = 0\n", "save_to_disk = true\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST(IConfModuleMapping, TwelveKindsAndNoOthers) {
    // The mapping is an ordered list of pairs, short kind first and configuration name second,
    // which is why front() and back() are meaningful.
    EXPECT_EQ(i_conf::module_mapping().size(), 12u);
    EXPECT_EQ(i_conf::module_mapping().front().first, "aggr");
    EXPECT_EQ(i_conf::module_mapping().back().second, "status");
    EXPECT_EQ(i_conf::conf_name_of("rcv"), "acquisition");
    EXPECT_EQ(i_conf::conf_name_of("ocli"), "output_client");
    // Unknown kinds give an empty optional, not an error. The lookup is exact, so "RCV" fails
    // although "rcv" is known, and so does the empty text.
    for (const char* kind : {"lrm", "qtu", "cus", "", "RCV"}) {
        EXPECT_FALSE(i_conf::conf_name_of(kind).has_value()) << kind;
    }
}

// ------------------------------------------------------------------ remove_redundant_keys

TEST(IConfRedundant, RemovesKeysEqualToDefault) {
    // cam1 shows what counts as equal. The integer 5 matches 5.0 and tables match in any key
    // order, so ratio and n go. "X" against "x", "5" against 5, a reordered list and 1 against
    // true all differ, so those keys stay, as does own, which DEFAULT lacks although its value 80
    // occurs there under port.
    auto doc = i_conf::deserialize_conf(
        "[GLOBAL]\nport = 80\n"
        "[DEFAULT]\nport = 80\nratio = 5.0\nname = \"x\"\nnum = 5\nlist = [1, 2]\n"
        "flag = true\nn = { a = 1, b = 2 }\npassw = \"secret\"\nempty = 0\n"
        "[cam1]\nport = 80\nratio = 5\nname = \"X\"\nnum = \"5\"\nlist = [2, 1]\n"
        "flag = 1\nn = { b = 2, a = 1 }\nown = 80\npassw = \"secret\"\n"
        "[cam2]\nlist = [1, 2.0]\nn = { a = 1, b = 3 }\nflag = true\n"
        "[all]\nport = 80\n");
    MainLogCapture log;
    i_conf::remove_redundant_keys(doc);

    // GLOBAL keeps its port although it equals DEFAULT's: only module tables are pruned, and
    // DEFAULT keeps its nine keys.
    EXPECT_EQ(doc.at("GLOBAL").as_table().keys(), (std::vector<std::string>{"port"}));
    EXPECT_EQ(doc.at("DEFAULT").as_table().size(), 9u);
    EXPECT_EQ(doc.at("cam1").as_table().keys(),
              (std::vector<std::string>{"name", "num", "list", "flag", "own"}));
    EXPECT_EQ(doc.at("cam2").as_table().keys(), (std::vector<std::string>{"n"}));
    // A module that loses its last key stays as an empty section, so the module itself does not
    // vanish from get_sections.
    ASSERT_TRUE(doc.contains("all"));
    EXPECT_TRUE(doc.at("all").as_table().empty());

    // The message shows the module's own form of the value, not DEFAULT's: ratio is logged as 5,
    // though DEFAULT has 5.0. Lines follow document order, and the value of passw is masked.
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{
                  "Removed cam1:port since it has same value as default (80)",
                  "Removed cam1:ratio since it has same value as default (5)",
                  "Removed cam1:n since it has same value as default ({ b = 2, a = 1 })",
                  "Removed cam1:passw since it has same value as default (***)",
                  "Removed cam2:list since it has same value as default ([1, 2.0])",
                  "Removed cam2:flag since it has same value as default (true)",
                  "Removed all:port since it has same value as default (80)",
              }));
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.level, vlog::INFO);
    }

    // A second pass must find nothing to remove and log nothing, so the clean-up can be repeated
    // without effect.
    MainLogCapture again;
    i_conf::remove_redundant_keys(doc);
    EXPECT_TRUE(again.lines().empty());
}

// Tells a missing DEFAULT from an empty one: the first is warned about and leaves the document
// untouched, the second is a valid section that simply has nothing to match.
TEST(IConfRedundant, WithoutDefaultOrWithEmptyDefault) {
    auto doc = i_conf::deserialize_conf("[GLOBAL]\na = 1\n[m]\na = 1\n");
    const auto before = doc;
    {
        // The inner scope detaches this capture before the next part starts its own, so each part
        // sees only its own lines.
        MainLogCapture log;
        i_conf::remove_redundant_keys(doc);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, vlog::WARNING);
        EXPECT_EQ(log.lines()[0].message,
                  "Removing duplicated keys skipped because DEFAULT section is missing.");
    }
    EXPECT_TRUE(Value(Table(doc)) == Value(Table(before)));

    auto empty_default = i_conf::deserialize_conf("[DEFAULT]\n[m]\na = 1\n");
    MainLogCapture log;
    i_conf::remove_redundant_keys(empty_default);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(empty_default.at("m").as_table().size(), 1u);
}

TEST(IConfRedundant, PlainTopLevelEntryIsReportedAndSkipped) {
    // The stray entry comes first on purpose: it is reported as an error and kept, and the pass
    // goes on to the module, where a is removed and b, which DEFAULT lacks, stays.
    auto doc = i_conf::deserialize_conf("stray = 1\n[DEFAULT]\na = 1\n[m]\na = 1\nb = 2\n");
    MainLogCapture log;
    i_conf::remove_redundant_keys(doc);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, vlog::ERROR);
    EXPECT_EQ(log.lines()[0].message, "Key stray is not under a section!");
    EXPECT_EQ(log.lines()[1].message, "Removed m:a since it has same value as default (1)");
    EXPECT_EQ(doc.at("stray"), Value(1));
    EXPECT_EQ(doc.at("m").as_table().keys(), (std::vector<std::string>{"b"}));
}

TEST(IConfRedundant, LoggedValuesHidePasswordsAtAnyDepth) {
    // A key is masked by its name, ignoring case and also when the word sits inside a longer name,
    // as in Cam_Password. The value's kind does not matter: the number 5 and a whole array both
    // become ***. A text logged on its own has no quotes, while texts inside tables keep theirs.
    const struct {
        const char* key;
        Value value;
        const char* text;
    } cases[] = {
        {"name", "plain text", "plain text"},
        {"passw", "secret", "***"},
        {"Cam_Password", 5, "***"},
        {"lane", Table({{"uname", "u"}, {"passw", "secret"}}, true),
         "{ uname = \"u\", passw = \"***\" }"},
        {"lanes", Array{Table({{"pass", Array{"a"}}}, true), 0.5}, "[{ pass = \"***\" }, 0.5]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(i_conf::log_value_text(c.key, c.value), c.text) << c.key;
    }
}

TEST(IConfRedundant, LargeModuleTableIsClearedWithoutQuadraticTime) {
    // Twenty thousand keys that all repeat DEFAULT: deleting them one by one from the front
    // took minutes.
    std::string defaults_text = "[DEFAULT]\n";
    std::string module_text = "[m]\nown = 1\n";
    // The same line goes into both sections, so each k-key in [m] repeats DEFAULT and only own,
    // which comes first, has to survive.
    for (int i = 0; i < 20000; ++i) {
        const std::string line = "k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
        defaults_text += line;
        module_text += line;
    }
    // The small section [n] comes after the large one to show that the pass goes on correctly once
    // a big table has been cleared.
    auto doc = i_conf::deserialize_conf(defaults_text + module_text + "[n]\nk5 = 5\n");
    i_conf::remove_redundant_keys(doc);
    EXPECT_EQ(doc.at("m").as_table().keys(), (std::vector<std::string>{"own"}));
    EXPECT_TRUE(doc.at("n").as_table().empty());
    EXPECT_EQ(doc.at("DEFAULT").as_table().size(), 20000u);
}
