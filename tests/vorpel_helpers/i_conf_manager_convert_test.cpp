// Conversion of a form-4 XML configuration: the written set, the conversion log and the faults
// that end it.
#include "vorpel_helpers/i_conf_manager_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>

#include "support/refused_markup.h"
#include "support/test_paths.h"
#include "vorpel_helpers/i_conf_manager.h"
#include "vorpel_helpers/log.h"
#include "vorpel_helpers/xml.h"

namespace fs = std::filesystem;
namespace i_conf = vorpel_helpers::i_conf_manager;
namespace toml = vorpel_helpers::toml;
namespace vlog = vorpel_helpers::log;
using ovu_test::read_file;
using ovu_test::write_file;
using toml::Array;
using toml::Table;
using toml::Value;

namespace {

// One parsed line of the conversion log. The defaulted equality lets a test compare whole vectors
// of lines, so a missing, extra or misplaced line fails as surely as a wrong text.
struct LogLine {
    std::string level;
    std::string message;
    bool operator==(const LogLine&) const = default;
};

// GoogleTest prints a value through its stream operator when an expectation fails. It finds this
// one by argument-dependent lookup, so it has to stay in the same namespace as LogLine.
std::ostream& operator<<(std::ostream& out, const LogLine& line) {
    return out << line.level << " " << line.message;
}

// Every conversion runs in a fresh working folder, where its log file is written.
class Convert : public ::testing::Test {
  protected:
    // Declared before cwd, which is built from its path. Members are destroyed in reverse order,
    // so cwd ends before the folder object does; swapping the two would break both.
    ovu_test::TempDir dir;
    ovu_test::ScopedCwd cwd{dir.path()};

    // Writes the XML where convert_conf is told to look and converts it into confs. Both paths are
    // relative and rely on cwd. Nothing is cleared first: a test that runs twice has to remove
    // confs itself if the second run must start without it.
    void run(const std::string& xml) {
        fs::create_directories(dir / "conf");
        write_file(dir / "conf/conf.xml", xml);
        i_conf::convert_conf("site", "conf/conf.xml", "confs", "dev-1");
    }

    // A configuration whose modules element holds `modules`.
    void run_modules(const std::string& modules) {
        run("<conf><modules>" + modules + "</modules></conf>");
    }

    // Parses the written text directly instead of using read_conf, which would merge DEFAULT into
    // the module tables. Tests can therefore see which keys a module table really holds and which
    // were dropped as redundant.
    toml::Document doc(const std::string& conf_name) const {
        return toml::parse(read_file(dir / "confs" / (conf_name + ".toml")));
    }

    // Reads the log back from disk in written order. If there is no log file the stream fails at
    // once and the result is empty, so an empty result covers both no file and no matching line.
    std::vector<LogLine> log() const {
        std::vector<LogLine> out;
        std::ifstream in(dir / "logs/convert.log");
        // Captures the level and the text after the bracketed field. The two fields between the
        // logger name and the level are skipped because they vary from run to run. A line of
        // another shape is left out of the result.
        const std::regex pattern(R"(^convert\s+\S+ \S+ (\w+)\s+\[[^\]]*\] (.*)$)");
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (std::regex_match(line, m, pattern)) out.push_back({m[1], m[2]});
        }
        return out;
    }

    bool logged(const LogLine& line) const {
        const auto lines = log();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// Builds one module element; without a label argument the name serves as the label. The body goes
// in as raw XML, so callers have to pass well-formed markup unless a parse fault is what they
// want.
std::string module(const std::string& kind, const std::string& name, const std::string& body,
                   const std::string& label = "") {
    return "<module type=\"" + kind + "\"><name label=\"" + (label.empty() ? name : label) + "\">" +
           name + "</name>" + body + "</module>";
}

std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& item : fs::directory_iterator(folder)) {
        out.push_back(item.path().filename().string());
    }
    // A directory iterator gives entries in no promised order, so they are sorted before a test
    // compares them. Subfolders are listed by name but not entered, which is why cypher turns up
    // among the files.
    std::sort(out.begin(), out.end());
    return out;
}

// Fixes the entry type, so that nested brace lists can be written straight into an expected Value.
Table table(std::initializer_list<std::pair<std::string, Value>> entries) { return Table(entries); }

}  // namespace

TEST_F(Convert, FixtureGivesTheGoldenSetAndLog) {
    const fs::path source = ovu_test::data_dir() / "convert";
    fs::create_directories(dir / "conf");
    fs::copy_file(source / "conf.xml", dir / "conf/conf.xml");
    fs::copy_file(source / "key.bin", dir / "conf/key.bin");
    fs::create_directories(dir / "confs");
    // Two files are there beforehand: keep.toml belongs to no converted document and must survive,
    // while camera.toml is one the conversion writes, so its stale text must be gone.
    write_file(dir / "confs/keep.toml", "[DEFAULT]\n");
    write_file(dir / "confs/camera.toml", "stale");

    i_conf::convert_conf("site", "conf/conf.xml", "confs", "dev-1");

    const auto expected_files = listing(source / "expected");
    // The golden folder holds just the converted documents. The folder for copied key files and
    // the file that was there before are added by hand, and the list is sorted again to match
    // listing().
    auto files = expected_files;
    files.push_back("cypher");
    files.push_back("keep.toml");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(listing(dir / "confs"), files);
    for (const auto& name : expected_files) {
        EXPECT_EQ(read_file(dir / "confs" / name), read_file(source / "expected" / name)) << name;
    }
    // The key file lies beside conf.xml in the source folder and has to arrive in confs/cypher
    // byte for byte.
    EXPECT_EQ(read_file(dir / "confs/cypher/key.bin"), read_file(source / "key.bin"));
    EXPECT_EQ(read_file(dir / "confs/keep.toml"), "[DEFAULT]\n");

    const std::vector<LogLine> expected_log = {
        {"ERROR",
         "Non-default zelvo_e_path not supported for conversion and is ignored. When using a "
         "non-standard path, you will have to pass it as an argument to zelvo_i or default site "
         "name will be used."},
        {"INFO", "Removed rcv1:save_original because value is the same as default."},
        {"INFO", "Removed cam1:max_wait_time because value is the same as default."},
        {"ERROR", "Could not save cam1: port = None"},
        {"WARNING", "Tag cam/ignore_classes/None has been skipped because it contains no data."},
        {"INFO", "Ignored cam1:ignore_classes because no valid conversion could be found."},
        {"INFO", "Removed out1:port because value is the same as default."},
        {"WARNING", "Tag out/filter_rules/None has been skipped because it contains no data."},
        {"INFO", "Ignored out1:filter_rules because no valid conversion could be found."},
        {"WARNING", "Skipping empty tag extra_flag."},
        {"ERROR", "Conversion error for pic1, extra_flag."},
        {"WARNING", "Unrecognised module lrm. Skipping."},
    };
    EXPECT_EQ(log(), expected_log);
    // The handler that writes the log file must be gone after the conversion. The logger is looked
    // up by name and outlives the test, so a handler left on it would carry over into the next
    // test's conversion.
    EXPECT_TRUE(vlog::get_logger("convert").handlers().empty());
}

TEST_F(Convert, FaultsEndTheConversionBeforeAnythingIsWritten) {
    // No file at the default path.
    try {
        // Uses the default XML path, conf/conf.xml under the fresh working folder, where nothing
        // has been written yet.
        i_conf::convert_conf("site");
        ADD_FAILURE() << "no error";
    } catch (const vorpel_helpers::xml::IOError& e) {
        EXPECT_STREQ(e.what(), "ZeLVO-I v4 version configuration file not found at conf/conf.xml!");
    }
    EXPECT_FALSE(fs::exists(dir / "confs"));
    // A file that is there but cannot be read is not reported as missing.
    fs::create_directories(dir / "conf" / "folder.xml");
    try {
        i_conf::convert_conf("site", "conf/folder.xml");
        ADD_FAILURE() << "no error";
    } catch (const vorpel_helpers::xml::IOError& e) {
        // Both faults arrive as the same exception type, so the text is what tells them apart: a
        // folder in the file's place exists and must not be called missing.
        EXPECT_EQ(std::string(e.what()).find("not found"), std::string::npos) << e.what();
    }
    fs::remove(dir / "conf" / "folder.xml");

    const struct {
        std::string xml;
        // Just the start of the message is compared, so the parser's own wording after "Failed to
        // parse conf/conf.xml: " is free to differ.
        std::string message_start;
    } cases[] = {
        {"abc", "Failed to parse conf/conf.xml: "},
        {"<conf><modules>" + module("aggr", "a1", "<save_to_disk>yes</save_to_disk>") +
             "</modules></conf>",
         "Cannot convert a1:save_to_disk: yes"},
        {"<conf><modules>" +
             module("cam", "c1",
                    "<cam_focus><lane num=\"1\" mp=\"x\">1</lane>"
                    "</cam_focus>") +
             "</modules></conf>",
         "Cannot convert c1:offset: measurement point x"},
        {"<conf><modules>" +
             module("cam", "c1", "<cam_focus><lane num=\"1\">1</lane></cam_focus>") +
             "</modules></conf>",
         "Cannot convert c1:cam_focus: lane lacks"},
        {"<conf><modules><module><name label=\"x\">x</name></module></modules></conf>",
         "A module element has no type attribute."},
        {"<conf><modules><module type=\"cam\"/></modules></conf>",
         "A module of kind cam has no name."},
        {"<conf><modules><module type=\"cam\"><name>c1</name></module></modules></conf>",
         "Module c1 has no label."},
        {"<conf><modules>" + module("cam", "c1", "<downstream_modules><m/></downstream_modules>") +
             "</modules></conf>",
         "A downstream module of c1 has no name."},
        {"<conf><auto_update/></conf>", "Cannot store the empty setting auto_update in global."},
        {"<conf><modules>" + module("cam", "c1", "<lanes><lane>1</lane><lane/></lanes>") +
             "</modules></conf>",
         "Cannot convert c1:lanes: lane has no text."},
        {"<conf><modules>" + module("aggr", "a1", "<extra><a><b>1</b></a></extra>") +
             "</modules></conf>",
         "Cannot convert a1:extra: a has no text."},
        {"<conf><modules>" +
             module("cam", "c1", "<lanes><lane>v</lane><v lane=\"1\">4</v></lanes>") +
             "</modules></conf>",
         "Cannot convert c1:lanes: v is both a lane entry and a table of lanes."},
    };
    // The cases share one working folder, each replacing conf.xml. ADD_FAILURE does not end the
    // test, so the remaining cases still run after a conversion that wrongly succeeds.
    for (const auto& c : cases) {
        try {
            run(c.xml);
            ADD_FAILURE() << "no error for " << c.xml;
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.substr(0, c.message_start.size()), c.message_start) << message;
        }
        // Some cases hold good data ahead of the fault, such as lane 1 before the empty lane. Even
        // then no output folder may appear, so a faulty file cannot leave a partly converted set
        // behind.
        EXPECT_FALSE(fs::exists(dir / "confs")) << c.xml;
        // The log handler has to come off when the conversion ends by an exception too, not just
        // on a normal return.
        EXPECT_TRUE(vlog::get_logger("convert").handlers().empty()) << c.xml;
    }

    // A file past a reader's bound stays a refusal by that bound, its file named.
    try {
        // The file name has to be put in front of the message without losing the exception's type:
        // the handler below takes BoundError, and any other type would escape and fail the test.
        run_modules(module("cam", "c1",
                           "<lanes>" + ovu_test::element_past_the_bounds("lane") + "</lanes>"));
        ADD_FAILURE() << "no error";
    } catch (const vorpel_helpers::xml::BoundError& e) {
        const std::string message = e.what();
        EXPECT_TRUE(message.starts_with("Failed to parse conf/conf.xml: ")) << message;
        EXPECT_NE(message.find(ovu_test::PAST_THE_BOUND), std::string::npos) << message;
    }
    EXPECT_FALSE(fs::exists(dir / "confs"));
}

TEST_F(Convert, RootChildrenAndTheCommunicationDocument) {
    // A configuration without modules. The elements update_host, update_protocol and empty leave
    // no key in the DEFAULT table checked below and cause no log line, unlike an empty
    // auto_update, which ends the conversion in the test above.
    run("<conf><update_channel>stable</update_channel><auto_update>1</auto_update>"
        "<update_host>h</update_host><update_protocol>p</update_protocol><empty/>"
        "<sites_path>S</sites_path></conf>");
    // These three documents are written even when the configuration has no module.
    EXPECT_EQ(listing(dir / "confs"),
              (std::vector<std::string>{"communication.toml", "downstream.toml", "global.toml"}));
    const auto global = doc("global");
    EXPECT_EQ(global.at("GLOBAL"), Value(table({{"site_name", "site"}, {"device_id", "dev-1"}})));
    const auto& defaults = global.at("DEFAULT").as_table();
    // The comparison includes key order. The fixed log settings come first, and auto_update
    // precedes update_channel although the XML has them the other way round, so the order is not
    // taken from the file.
    EXPECT_EQ(defaults.keys(),
              (std::vector<std::string>{"log_level", "log_level_console", "rotating_log",
                                        "log_level_dump", "allow_rollback", "auto_update",
                                        "update_channel", "sites_path"}));
    // Root values stay text: 1 is stored as the string "1", whereas a module's number is
    // converted, as story is to the integer 2 in ElementRules.
    EXPECT_EQ(defaults.at("auto_update"), Value("1"));
    EXPECT_EQ(defaults.at("update_channel"), Value("stable"));
    EXPECT_EQ(defaults.at("log_level_console"), Value(20));

    const auto comm = doc("communication");
    EXPECT_EQ(comm.keys(), (std::vector<std::string>{"GLOBAL", "DEFAULT", "comm_default"}));
    EXPECT_EQ(comm.at("DEFAULT"), Value(table({{"log_level", 20},
                                               {"log_level_console", 40},
                                               {"rotating_log", false},
                                               {"log_level_dump", 50},
                                               {"port", 8173}})));
    EXPECT_TRUE(comm.at("comm_default").as_table().empty());
    EXPECT_TRUE(doc("downstream").at("DEFAULT").as_table().empty());
    // Checked before the second conversion, because both runs log to the same file and log() reads
    // all of it.
    EXPECT_TRUE(log().empty());

    // A comm module brings its own document and no comm_default.
    run_modules(module("comm", "comm1", "<port>9000</port>"));
    EXPECT_EQ(doc("communication").keys(),
              (std::vector<std::string>{"GLOBAL", "DEFAULT", "comm1"}));
}

TEST_F(Convert, ElementRules) {
    // One conversion exercises many rules at once. The modules are kept in a fixed order because
    // the expected log at the end is compared line by line in that order.
    run_modules(
        module("rcv", "r1",
               "<typ>ffgroup</typ><vehicle_end>1</vehicle_end><board_ids><b>x</b>"
               "<b>2</b></board_ids>") +
        module("rcv", "r2", "<typ>other</typ><vehicle_end>1</vehicle_end>") +
        module("cam", "c1",
               "<vehicle_end>1</vehicle_end><lanes><lane> </lane></lanes><speeds><v lane=\"2\">4"
               "</v></speeds><extra><a>text</a></extra><cam_focus><lane num=\"1\" mp=\"1000\">9"
               "</lane></cam_focus>") +
        module("cam", "c1", "<story>2</story>", "Second") +
        module("out", "o1", "<port>8170</port>") + module("out", "o2", "<port>50001</port>") +
        module("out", "o3", "<port>9000</port><max_client_threads>2</max_client_threads>") +
        module("aggr", "a1", "<save_to_disk>1</save_to_disk><fuzziness>3</fuzziness>") +
        module("aggr", "a2", "<save_to_disk>0</save_to_disk><n>12</n><f>1e3</f>") +
        module("hist", "h1",
               "<no_vpn_host_end>7</no_vpn_host_end><lane_sep_angle>1"
               "</lane_sep_angle>") +
        module("stat", "s1", "<time_interval>600</time_interval><ntp_conf_path></ntp_conf_path>"));

    const auto rcv = doc("acquisition");
    // The element typ is stored as type, and with ffgroup a vehicle_end of 1 becomes true. Because
    // x is not a number, the 2 beside it stays text too; the purely numeric list of the can module
    // in StructuredValuesAndOutputClients comes out as integers.
    EXPECT_EQ(
        rcv.at("r1"),
        Value(table({{"type", "ffgroup"}, {"vehicle_end", true}, {"board_ids", Array{"x", "2"}}})));
    // With typ other, vehicle_end is dropped, and no log line reports it.
    EXPECT_EQ(rcv.at("r2"), Value(table({{"type", "other"}})));

    const auto cam = doc("camera");
    EXPECT_EQ(cam.keys(), (std::vector<std::string>{"GLOBAL", "DEFAULT", "c1"}));
    // Two cam modules share the name c1. The second replaces the first outright instead of being
    // merged with it, so speeds is gone as well. The label is stored here because it differs from
    // the name; r1, whose label equals its name, has no such key.
    EXPECT_EQ(cam.at("c1"), Value(table({{"label", "Second"}, {"story", 2}})));

    const auto out = doc("output");
    EXPECT_EQ(out.keys(), (std::vector<std::string>{"GLOBAL", "DEFAULT", "o1", "o2", "o3"}));
    // o1 and o2 both lose their port but differ in the log: 8170 is reported as equal to the
    // default, while 50001 disappears without a line.
    EXPECT_TRUE(out.at("o1").as_table().empty());
    EXPECT_TRUE(out.at("o2").as_table().empty());
    // A port that is neither of those two is kept, and max_client_threads is stored under the name
    // max_clients.
    EXPECT_EQ(out.at("o3"), Value(table({{"port", 9000}, {"max_clients", 2}})));
    // With several output modules, save_to_ext takes the name of the first one, and the log asks
    // the reader to check that choice.
    EXPECT_EQ(doc("global").at("DEFAULT").as_table().at("save_to_ext"), Value("o1"));

    const auto aggr = doc("aggregation");
    // save_to_disk 1 becomes true, equals the default and is removed. The 3 of fuzziness is stored
    // as a float although it is written without a point.
    EXPECT_EQ(aggr.at("a1"), Value(table({{"fuzziness", 3.0}})));
    // The value 0 becomes false, differs from the default and stays. The type of n and f follows
    // from their text: 12 gives an integer and 1e3 the float 1000.0.
    EXPECT_EQ(aggr.at("a2"), Value(table({{"save_to_disk", false}, {"n", 12}, {"f", 1000.0}})));
    // no_vpn_host_end is stored as vpn_ping_num, and lane_sep_angle is dropped without a log line.
    EXPECT_EQ(doc("hysteresis").at("h1"), Value(table({{"vpn_ping_num", 7}})));
    // Nothing is left of s1: 600 equals the default, and the empty ntp_conf_path is logged as an
    // error. The section itself is still written.
    EXPECT_TRUE(doc("status").at("s1").as_table().empty());

    // The lines follow the modules in XML order. The first c1 still leaves its lines although the
    // second c1 replaces its table, and the notice about multiple outputs appears once for three
    // modules. Measurement point 1000 is refused by the limit of 64 rather than filled up with
    // zeros.
    const std::vector<LogLine> expected = {
        {"WARNING", "Tag cam/lanes/None has been skipped because it contains no data."},
        {"INFO", "Ignored c1:lanes because no valid conversion could be found."},
        {"WARNING", "Parsing of sub-tags not implemented for non-lane tags such as cam/extra/a."},
        {"WARNING", "Tag cam/extra/None has been skipped because it contains no data."},
        {"INFO", "Ignored c1:extra because no valid conversion could be found."},
        {"ERROR", "Offset of c1 lane 1 names measurement point 1000; only the first 64 are kept."},
        {"INFO", "Removed o1:port because value is the same as default."},
        {"CRITICAL",
         "There are multiple output tags in the configuration. Make sure the correct one was "
         "saved to global.toml as \"save_to_ext\"."},
        {"INFO", "Removed a1:save_to_disk because value is the same as default."},
        {"INFO", "Removed s1:time_interval because value is the same as default."},
        {"ERROR", "Could not save s1: ntp_conf_path = None"},
    };
    EXPECT_EQ(log(), expected);
}

TEST_F(Convert, HugeExponentsGiveZeroOrInfinityByTheirSignAlone) {
    // An exponent of twenty nines does not fit a 64-bit integer, so its sign has to decide: minus
    // gives 0.0, plus gives infinity. The small mantissa 0.000001 must not pull the second value
    // back into range.
    run_modules(module("aggr", "a1",
                       "<max_time_diff>1e-99999999999999999999</max_time_diff>"
                       "<big>0.000001e+99999999999999999999</big>"));
    const auto aggr = doc("aggregation").at("a1").as_table();
    EXPECT_EQ(aggr.at("max_time_diff"), Value(0.0));
    EXPECT_TRUE(std::isinf(aggr.at("big").as_float()));
}

TEST_F(Convert, StructuredValuesAndOutputClients) {
    run_modules(
        module("cam", "c1",
               "<cam_focus><lane num=\"1\" mp=\"1\">5</lane><lane num=\"1\" mp=\"2\">7</lane>"
               "<lane num=\"2\" mp=\"2\">3</lane><lane num=\"3\" mp=\"10\">1</lane>"
               "<lane num=\"4\" mp=\"01\">8</lane></cam_focus>"
               "<speeds><v lane=\"2\">4</v><v lane=\"1\">6</v></speeds>"
               "<weights><lane a=\"x\" b=\"y\">3</lane></weights>") +
        module("ocli", "k1", "<host>h</host><filter_rules><rule>r</rule></filter_rules>") +
        module("pic", "p1", "<default_cam_types><t>b</t><t>a</t><t>b</t></default_cam_types>") +
        module("can", "n1", "<board_ids><b>2</b><b>1</b></board_ids>"));
    const auto camera = doc("camera");
    const auto& c1 = camera.at("c1").as_table();
    // Measurement point n becomes entry n of its lane's list and gaps are filled with 0. Lane 1
    // has points 1 and 2, giving [5, 7]; lane 2 has just point 2, giving [0, 3]; lane 3 has point
    // 10, giving nine zeros and then 1. Lane 4, whose point is spelled 01, gives [0].
    EXPECT_EQ(c1.at("offset"), Value(table({{"1", Array{5, 7}},
                                            {"2", Array{0, 3}},
                                            {"3", Array{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
                                            {"4", Array{0}}})));
    // The table is stored under the child's name v, not under the parent's name speeds. This is
    // how a lane text v and a v element can clash, the last case in
    // FaultsEndTheConversionBeforeAnythingIsWritten.
    EXPECT_EQ(c1.at("v"), Value(table({{"v", table({{"2", 4}, {"1", 6}})}})));
    // A lane element with other attributes gives one entry per attribute, keyed by the attribute's
    // value: a="x" and b="y" around 3 give x = 3 and y = 3.
    EXPECT_EQ(c1.at("weights"), Value(table({{"x", 3}, {"y", 3}})));
    // The list b, a, b loses its repeated entry and keeps the order of first appearance. It is not
    // sorted, and neither are the board_ids 2, 1 below.
    EXPECT_EQ(doc("picture").at("p1"), Value(table({{"default_cam_types", Array{"b", "a"}}})));
    EXPECT_EQ(doc("can").at("n1"), Value(table({{"board_ids", Array{2, 1}}})));

    // Without an output module the clients keep their own document, without type keys.
    const auto clients = doc("output_client");
    EXPECT_EQ(clients.at("k1"), Value(table({{"host", "h"}})));
    EXPECT_FALSE(clients.at("DEFAULT").as_table().contains("type"));
    EXPECT_FALSE(fs::exists(dir / "confs/output.toml"));
}

TEST_F(Convert, CypherFilesAreCopiedByPlainNameOnly) {
    // Lies in the working folder, one level above conf, so ../secret.bin taken from beside
    // conf.xml names a file that exists. A copy would succeed if the name were followed.
    write_file(dir / "secret.bin", "outside");
    // The output folder has to exist beforehand, since the last part of this test shows that no
    // key file is copied without it. Otherwise the checks below would pass for the wrong reason.
    fs::create_directories(dir / "confs");
    run_modules(module("rcv", "r1", "<cypher_name>../secret.bin</cypher_name>") +
                module("rcv", "r2", "<cypher_name>/etc/passwd</cypher_name>") +
                module("rcv", "r3", "<cypher_name>missing.bin</cypher_name>"));
    const auto rcv = doc("acquisition");
    // A copy that fails does not end the conversion: each name is still stored, as written in the
    // XML, under cypher_file.
    EXPECT_EQ(rcv.at("r1").as_table().at("cypher_file"), Value("../secret.bin"));
    EXPECT_EQ(rcv.at("r2").as_table().at("cypher_file"), Value("/etc/passwd"));
    EXPECT_EQ(rcv.at("r3").as_table().at("cypher_file"), Value("missing.bin"));
    // Either outcome is accepted, no cypher folder or an empty one; what matters is that no file
    // arrived.
    EXPECT_TRUE(!fs::exists(dir / "confs/cypher") || fs::is_empty(dir / "confs/cypher"));
    // This is where ../secret.bin would land if it were joined to confs/cypher.
    EXPECT_FALSE(fs::exists(dir / "confs/secret.bin"));
    int copy_errors = 0;
    for (const auto& line : log()) {
        // rfind with position 0 can match at the start alone, so this is a prefix test. The rest
        // of the message is left open.
        if (line.level == "ERROR" && line.message.rfind("Failed to copy cypher file from ", 0) == 0)
            ++copy_errors;
    }
    EXPECT_EQ(copy_errors, 3);

    // An output folder that does not exist yet is not made for the copy.
    write_file(dir / "conf/key.bin", "k");
    // Takes away the folder the first run used. The key file now exists beside conf.xml, so the
    // absent output folder is the one reason left for not copying it.
    fs::remove_all(dir / "confs");
    run_modules(module("rcv", "r1", "<cypher_name>key.bin</cypher_name>"));
    EXPECT_FALSE(fs::exists(dir / "confs/cypher"));
    EXPECT_EQ(doc("acquisition").at("r1").as_table().at("cypher_file"), Value("key.bin"));
}

TEST_F(Convert, PasswordsNeverReachTheLog) {
    // Keeps the message of each record it is handed, so the test sees the lines without going
    // through the log file and the pattern in log().
    class Capture : public vlog::Handler {
      public:
        std::vector<std::string> messages;

      protected:
        void emit(const std::string&, const vlog::Record& record) override {
            messages.push_back(record.message);
        }
    };
    auto& root = vlog::get_logger();
    const int old_level = root.level();
    // The lines looked for below show single values and belong to the debug output, so the main
    // log's level is lowered for the run. The old level is kept and put back because the logger is
    // shared with other tests.
    root.set_level(vlog::DEBUG);
    auto capture = std::make_shared<Capture>();
    // Added under the name the conversion logs to and removed after the run, so that later tests
    // do not write into this list.
    vlog::get_logger("convert").add_handler(capture);
    run_modules(module("cam", "c1", "<passw>s3cret</passw><uname>admin</uname>"));
    root.set_level(old_level);
    vlog::get_logger("convert").remove_handler(capture);

    const auto& m = capture->messages;
    // Proves that value lines were captured at all. On an empty list the none_of check below would
    // pass without showing anything.
    EXPECT_NE(std::find(m.begin(), m.end(), "c1: uname has value admin"), m.end());
    EXPECT_TRUE(std::none_of(m.begin(), m.end(), [](const std::string& s) {
        return s.find("s3cret") != std::string::npos;
    }));
    // The password's line must still be there, with something else in place of the value; leaving
    // the line out would not satisfy this.
    EXPECT_NE(
        std::find_if(m.begin(), m.end(),
                     [](const std::string& s) { return s.rfind("c1: passw has value ", 0) == 0; }),
        m.end());
    // The masking concerns the log alone: the written configuration has to hold the real password.
    EXPECT_EQ(doc("camera").at("c1").as_table().at("passw"), Value("s3cret"));
}

TEST(ConvertForms, WindowsPathsInForwardSlashForm) {
    // Backslashes become slashes, doubled separators and "." parts vanish, and a trailing
    // separator goes unless it follows a bare drive. A leading pair stays because it marks a
    // network share. ".." parts are kept, not resolved, so ..\a\..\b gives ../a/../b. If nothing
    // remains the result is ".".
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Program Files\\OpenVPN\\bin\\openvpn.exe",
         "C:/Program Files/OpenVPN/bin/openvpn.exe"},
        {"C:\\\\ntp\\.\\etc\\ntp.conf\\", "C:/ntp/etc/ntp.conf"},
        {"\\\\server\\share\\dir\\\\f", "//server/share/dir/f"},
        {"..\\a\\..\\b", "../a/../b"},
        {"C:", "C:"},
        {"C:\\", "C:/"},
        {"C:rel\\x", "C:rel/x"},
        {".\\", "."},
        {"", "."},
        {"/etc/ntp.conf", "/etc/ntp.conf"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(i_conf::convert_detail::windows_forward_slash(in), out) << in;
    }
    // Both separators are refused whatever the platform's own one is. C:x has no separator but
    // still names a drive, and "." and ".." name folders.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/abs", "C:x", "../x"}) {
        EXPECT_FALSE(i_conf::convert_detail::is_bare_file_name(bad)) << bad;
    }
    EXPECT_TRUE(i_conf::convert_detail::is_bare_file_name("key.bin"));
}
