// The main window's start with its own settings files: creation, repairs and questions.
#include <chrono>
#include <thread>

#include "helpers/conf.h"
#include "helpers/vehicle_tags.h"
#include "ovu/vehicle_list.h"
#include "ovu/zelvo_ov.h"
#include "ovu_fixture.h"

namespace {

using namespace ovu_test;
namespace conf = helpers::conf;

// The settings files are read while the window is being built, so a test writes them first and
// then calls open(). What the start did is judged from the window's fields, the files on disk, the
// message boxes and the log record.
class ZelvoOvStateTest : public StartupFixture {
  protected:
    // A poll's first step shows in the alive log: the LED it tries to turn gray is not built yet.
    void SetUp() override {
        StartupFixture::SetUp();
        // Alive lines go into the same record as the other captured lines, so their positions can
        // be compared to tell what came first.
        vorpel_helpers::log::get_logger(helpers::consts::LOG_ALIVE).add_handler(capture);
    }
    void TearDown() override {
        StartupFixture::TearDown();
        // Takes back what SetUp added, so that handlers do not pile up on the named logger from
        // test to test.
        vorpel_helpers::log::get_logger(helpers::consts::LOG_ALIVE).remove_handler(capture);
    }
    static constexpr char POLL_STARTED[] = "Could not change led, because it does not exist";

    // The member points at the latest window only. Tests that open one per round destroy it before
    // the next round.
    ovu::ZelvoOv& open() {
        window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV test", helpers::consts::APP_WINDOW_NAME);
        return *window;
    }
    // Names keep their case and their order in the file, so a comparison checks both.
    static std::vector<std::string> sections(const std::filesystem::path& file) {
        conf::SettingsDocument doc = conf::SettingsDocument::case_keeping();
        doc.read_file(file);
        return doc.sections();
    }
    static conf::SettingsDocument read(const std::filesystem::path& file) {
        return conf::read_conf(file);
    }
    // Gives systems.conf its default content, so that a test about ovu.conf gets no repairs or
    // questions from the other file.
    void write_default_systems() { conf::reset_systems_conf(systems()); }
    // Reads the titles from the list control itself, so they show what was built and not just what
    // the tag tables say.
    std::vector<std::string> columns() const {
        return shared_ui::require_window<ovu::VehicleList>(window, helpers::consts::LIST_CTRL)
            .column_titles();
    }

    ovu::ZelvoOv* window = nullptr;
};

TEST_F(ZelvoOvStateTest, FirstStartWritesBothFilesWithDefaultsAndAsksNothing) {
    auto& w = open();
    EXPECT_EQ(sections(conf()),
              (std::vector<std::string>{"General", "Cameras", "Multi", "Tags", "Units"}));
    const auto doc = read(conf());
    const auto tags = doc.section("Tags").items();
    // The file lists the switched-off tags too: 37 entries, of which 12 are "on".
    EXPECT_EQ(tags.size(), 37u);
    EXPECT_EQ(std::count_if(tags.begin(), tags.end(), [](auto& e) { return e.second == "on"; }),
              12);
    EXPECT_EQ(read(systems()).section("Countries").items().size(), 25u);
    // An empty Cached section is still written; a file without one is treated as damaged at the
    // next start.
    EXPECT_TRUE(read(systems()).section("Cached").items().empty());

    EXPECT_TRUE(dialogs->messages.empty());
    // Writing a missing file is no repair, so the log does not mention it.
    EXPECT_EQ(logged("ovu.conf"), -1);
    EXPECT_EQ(logged(POLL_STARTED), -1);
    EXPECT_EQ(w.update_channel, "stable");
    EXPECT_EQ(w.shared->status_dict().ip, "");
    EXPECT_EQ(w.countries.size(), 25u);
    EXPECT_EQ(w.shared->curr_units(),
              (ovu::UnitTable{
                  {"distance", "m"}, {"temperature", "C"}, {"velocity", "m/s"}, {"weight", "kN"}}));
}

TEST_F(ZelvoOvStateTest, DefaultAddressStartsThePollBeforeTheCamerasAreChecked) {
    write_file(conf(), ovu_conf("default_ip = 127.0.130.7\nupdate_channel = testing\n",
                                "[Cameras]\naxis = hide_open\n", false));
    write_default_systems();
    auto& w = open();
    // The poll thread's first lines go to the same record; let them land before reading it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(w.shared->status_dict().ip, "127.0.130.7");
    EXPECT_EQ(w.update_channel, "testing");
    const int poll = logged(POLL_STARTED);
    const int non_default = logged("Cameras section in ovu.conf is non-default.");
    // Both lines must be present before their positions are compared: a missing poll line would be
    // -1 and would pass the "earlier than" check below.
    ASSERT_GE(poll, 0);
    ASSERT_GE(non_default, 0);
    EXPECT_LT(poll, non_default);
    // Without the warning flag the rules are reset without a question.
    EXPECT_GE(logged("Cameras section in ovu.conf has been reset."), 0);
    EXPECT_TRUE(dialogs->messages.empty());
    // The reset has to reach the file, not just the values in memory.
    EXPECT_TRUE(read(conf()).section("Cameras").equals(conf::camera_table()));
}

TEST_F(ZelvoOvStateTest, EmptyDefaultAddressStartsNoPoll) {
    // A key with an empty value counts as no address, the same as a missing key.
    write_file(conf(), ovu_conf("default_ip =\n"));
    write_default_systems();
    open();
    EXPECT_EQ(logged(POLL_STARTED), -1);
}

TEST_F(ZelvoOvStateTest, ReorderedCameraRulesCountAsDefault) {
    // The default rules are written back to front, so the content is the default and only the
    // order differs.
    std::string cameras = "[Cameras]\n";
    for (auto it = helpers::consts::DEFAULT_CAMERA_CONF.rbegin();
         it != helpers::consts::DEFAULT_CAMERA_CONF.rend(); ++it)
        cameras += std::string(it->first) + " = " + std::string(it->second) + "\n";
    write_file(conf(), ovu_conf("", cameras, false));
    write_default_systems();
    // Comparing the full text afterwards shows that the file was not rewritten, even with equal
    // values.
    const std::string before = read_file(conf());
    open();
    EXPECT_EQ(logged("Cameras section"), -1);
    EXPECT_EQ(read_file(conf()), before);
}

TEST_F(ZelvoOvStateTest, CameraWarningFlagAsksAndNoKeepsTheRules) {
    for (const int answer : {wxNO, wxYES}) {
        SCOPED_TRACE(answer == wxYES ? "Yes" : "No");
        // The flag is a bare key without a value; its presence turns the silent reset into a
        // question.
        write_file(conf(), ovu_conf("enable_camera_warning\n", "[Cameras]\naxis = mine\n", false));
        write_default_systems();
        // Both rounds share one dialogs object, so old messages go first and the answer is set
        // before the window opens.
        dialogs->messages.clear();
        dialogs->answers = {answer};
        // The outcome is read from the file alone, so the window can go at once.
        open().Destroy();
        // A hard stop, because the next check reads the first message.
        ASSERT_EQ(captions(), std::vector<wxString>{"Camera mismatch"});
        EXPECT_EQ(dialogs->messages[0].message,
                  "You are not using the default camera module configuration. Reset it?");
        const auto doc = read(conf());
        const auto cameras = doc.section("Cameras");
        if (answer == wxNO) {
            EXPECT_EQ(cameras.get("axis"), "mine");
        } else {
            EXPECT_TRUE(cameras.equals(conf::camera_table()));
        }
    }
}

TEST_F(ZelvoOvStateTest, OldLayoutGetsTagsAndPrefixedCounts) {
    // The old form has counts without a prefix and one section per tag group. The start turns acws
    // = 8 into wim-acws = 8, writes a Tags section and drops the two group sections.
    write_file(conf(),
               "[General]\n\n[Multi]\nacws = 8\nads = 7\n\n[WiM]\nts = on\n\n"
               "[ANPR]\nlp = on\n");
    write_default_systems();
    auto& w = open();
    const auto doc = read(conf());
    EXPECT_EQ(doc.section("Multi").items(), (conf::Table{{"wim-acws", "8"}, {"wim-ads", "7"}}));
    EXPECT_EQ(doc.section("Tags").items().size(), 37u);
    EXPECT_FALSE(doc.has_section("WiM"));
    EXPECT_FALSE(doc.has_section("ANPR"));
    EXPECT_EQ(w.multi_tags, (ovu::MultiTags{{"wim-acws", "8"}, {"wim-ads", "7"}}));
    EXPECT_EQ(w.all_tags, helpers::vehicle_tags::default_all_tags());
}

// A count only a hand-edited or damaged file holds would put a column per value into the list
// before any window shows; it is read as the most the column chooser offers.
TEST_F(ZelvoOvStateTest, CountBeyondTheColumnChooserIsReadAsItsMaximum) {
    // The first value is one above the maximum of 100, the second is far beyond it.
    for (const char* count : {"101", "1000000"}) {
        SCOPED_TRACE(count);
        std::string text = ovu_conf("");
        // The 12 characters replaced are exactly "wim-acws = 8", so the rest of the text stays as
        // it was.
        text.replace(text.find("wim-acws = 8"), 12, std::string("wim-acws = ") + count);
        write_file(conf(), text);
        write_default_systems();
        // Without this, the second round would also count the warning of the first.
        capture->clear();
        auto& w = open();
        const auto titles = columns();
        // wim-ts, wim-lane, the axle weights, the licence plate.
        ASSERT_EQ(titles.size(), 3u + helpers::vehicle_tags::MAX_COUNT);
        // Two columns come before the axles, so axle 1 is at index 2 and axle 100 at 2 + 100 - 1 =
        // 101, with the licence plate at 102.
        EXPECT_EQ(titles[2 + helpers::vehicle_tags::MAX_COUNT - 1], "axle 100 weight");
        EXPECT_EQ(count_logged(vorpel_helpers::log::WARNING), 1);
        const int warning = logged("wim-acws");
        ASSERT_GE(warning, 0);
        // The warning quotes the value from the file, not the maximum used in its place.
        EXPECT_NE(capture->records()[warning].message.find(count), std::string::npos);
        EXPECT_EQ(read_file(conf()), text) << "the file is not rewritten for it";
        w.Destroy();
        pump_events();
    }
}

// Counts already under their tags, in a file that lost its Tags section: kept, start after start.
TEST_F(ZelvoOvStateTest, PrefixedCountsWithoutTagsKeepTheirColumns) {
    write_file(conf(), "[General]\n\n[Multi]\nwim-acws = 8\nwim-ads = 7\n");
    write_default_systems();
    // The second start reads what the first one left behind, so a prefix added on each start would
    // show up as "wim-wim-".
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        auto& w = open();
        EXPECT_EQ(w.multi_tags, (ovu::MultiTags{{"wim-acws", "8"}, {"wim-ads", "7"}}));
        EXPECT_EQ(columns(), helpers::vehicle_tags::column_titles(
                                 helpers::vehicle_tags::default_all_tags(),
                                 helpers::vehicle_tags::default_multi_tags()));
        EXPECT_EQ(read_file(conf()).find("wim-wim-"), std::string::npos);
        w.Destroy();
        // Lets the queued deletion run before the next window is opened.
        pump_events();
    }
}

TEST_F(ZelvoOvStateTest, TagsAreReadFromTheFileAndTheVehicleListFollowsThem) {
    write_file(conf(), ovu_conf("", "[Units]\nweight = t\n"));
    write_default_systems();
    auto& w = open();
    // Only tags named in the file are in the table; it is not filled up to the 37 defaults.
    EXPECT_EQ(w.all_tags,
              (ovu::TagTable{
                  {"wim-ts", true}, {"wim-lane", true}, {"wim-acws", true}, {"anpr-lp", true}}));
    // A Units section replaces the built-in units as a whole: with weight alone in the file, the
    // other three are gone.
    EXPECT_EQ(w.shared->curr_units(), (ovu::UnitTable{{"weight", "t"}}));
}

TEST_F(ZelvoOvStateTest, NoUnitsKeepsTheBuiltInUnitsWithoutRewriting) {
    write_file(conf(), ovu_conf(""));
    write_default_systems();
    const std::string before = read_file(conf());
    auto& w = open();
    EXPECT_EQ(w.shared->curr_units().size(), 4u);
    EXPECT_EQ(read_file(conf()), before);
}

TEST_F(ZelvoOvStateTest, MissingGeneralAndMultiReadAsAbsentKeys) {
    write_file(conf(), "[Tags]\nwim-ts = on\nwim-acws = on\n");
    write_default_systems();
    auto& w = open();
    // A missing section gives the same defaults as a missing key inside it.
    EXPECT_EQ(w.update_channel, "stable");
    EXPECT_EQ(w.default_ports, "gv4");
    EXPECT_EQ(w.multi_tags, helpers::vehicle_tags::default_multi_tags());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(ZelvoOvStateTest, SystemsConfWithoutCachedIsOfferedForReset) {
    for (const int answer : {wxNO, wxYES}) {
        SCOPED_TRACE(answer == wxYES ? "Yes" : "No");
        write_file(conf(), ovu_conf(""));
        // The Countries section is readable; the missing Cached section alone makes the file count
        // as corrupted.
        const std::string damaged = "[Countries]\n4 = SI\n";
        write_file(systems(), damaged);
        dialogs->messages.clear();
        dialogs->answers = {answer};
        auto& w = open();
        ASSERT_EQ(captions(), std::vector<wxString>{"File corrupted"});
        if (answer == wxNO) {
            // After No, even the readable entry 4 = SI is not used, and the file stays as it is.
            EXPECT_TRUE(w.countries.empty());
            EXPECT_EQ(read_file(systems()), damaged);
        } else {
            EXPECT_EQ(w.countries.size(), 25u);
            EXPECT_TRUE(read(systems()).has_section("Cached"));
        }
        w.Destroy();
    }
}

TEST_F(ZelvoOvStateTest, CountriesMissingOneEntryAreResetKeepingCached) {
    write_file(conf(), ovu_conf(""));
    std::string text = "[Countries]\n";
    for (const auto& [byte, code] : conf::MAP_COUNTRIES)
        if (byte != "150") text += std::string(byte) + " = " + std::string(code) + "\n";
    write_file(systems(), text + "\n[Cached]\n10.0.4.1 = SI-site\n");
    auto& w = open();
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_GE(logged("Countries section in systems.conf is non-default."), 0);
    EXPECT_GE(logged("Countries section in systems.conf has been reset."), 0);
    EXPECT_EQ(w.countries.size(), 25u);
    const auto doc = read(systems());
    EXPECT_EQ(doc.section("Countries").items().size(), 25u);
    // Only Countries is replaced; the cached site names are the user's data and have to survive.
    EXPECT_EQ(doc.section("Cached").items(), (conf::Table{{"10.0.4.1", "SI-site"}}));
}

TEST_F(ZelvoOvStateTest, CountryWarningFlagAsksAndNoKeepsTheFilesMapping) {
    // The Cached section is there, so the file is not corrupted and the question is about the
    // changed mapping.
    const std::string changed = "[Countries]\n4 = XX\n\n[Cached]\n10.0.4.1 = site\n";
    for (const int answer : {wxNO, wxYES}) {
        SCOPED_TRACE(answer == wxYES ? "Yes" : "No");
        write_file(conf(), ovu_conf("enable_country_warning\n"));
        write_file(systems(), changed);
        dialogs->messages.clear();
        dialogs->answers = {answer};
        auto& w = open();
        ASSERT_EQ(captions(), std::vector<wxString>{"Countries mismatch"});
        EXPECT_EQ(dialogs->messages[0].message,
                  "Countries mapping in systems.conf is different than default. Reset it?");
        if (answer == wxNO) {
            // No keeps the mapping in use as well as in the file: one country instead of 25.
            EXPECT_EQ(w.countries, (ovu::TextTable{{"4", "XX"}}));
            EXPECT_EQ(read_file(systems()), changed);
        } else {
            EXPECT_EQ(w.countries.size(), 25u);
            EXPECT_EQ(read(systems()).section("Cached").items(),
                      (conf::Table{{"10.0.4.1", "site"}}));
        }
        w.Destroy();
    }
}

TEST_F(ZelvoOvStateTest, MissingSystemsConfIsMadeWithoutAQuestion) {
    // The flag asks about a mapping that differs. A file that does not exist has none, so it is
    // made without asking.
    write_file(conf(), ovu_conf("enable_country_warning\n"));
    auto& w = open();
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(w.countries.size(), 25u);
    const auto doc = read(systems());
    EXPECT_EQ(doc.section("Countries").items().size(), 25u);
    EXPECT_TRUE(doc.section("Cached").items().empty());
}

TEST_F(ZelvoOvStateTest, PortSetFollowsTheStoredHardwareGeneration) {
    // Only a missing key or the exact text gv4 gives the 8170 set; other content, even an empty
    // key, falls to the 50001 set.
    const std::pair<std::string, std::string> cases[] = {
        {"", "8170"},  // no key: gv4
        {"default_ports = gv4\n", "8170"},
        {"default_ports = gv3\n", "50001"},
        {"default_ports = GV4\n", "50001"},  // exact text only
        {"default_ports\n", "50001"},        // a key without a value
    };
    for (const auto& [general, output] : cases) {
        SCOPED_TRACE(general);
        write_file(conf(), ovu_conf(general));
        write_default_systems();
        auto& w = open();
        const auto status = w.shared->status_dict();
        EXPECT_EQ(status.output, output);
        EXPECT_EQ(status.pictures, output == "8170" ? "8171" : "50003");
        // The communication port does not depend on the hardware generation.
        EXPECT_EQ(status.communication, "8173");
        w.Destroy();
    }
}

TEST_F(ZelvoOvStateTest, RefreshAllTagsRereadsTheFile) {
    write_file(conf(), ovu_conf(""));
    write_default_systems();
    auto& w = open();
    // The file changes after the start, so the new values can only come from the refresh.
    write_file(conf(), "[Tags]\nwim-gvw = yes\nwim-v = maybe\n");
    w.refresh_all_tags();
    EXPECT_EQ(
        w.all_tags,
        (ovu::TagTable{{"wim-gvw", true}, {"wim-v", false}, {"wim-ts", true}, {"wim-lane", true}}));
    EXPECT_GE(logged("Tag wim-v in ovu.conf had invalid value. Setting to off."), 0);
}

}  // namespace
