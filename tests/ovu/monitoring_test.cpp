// Live monitoring against the fake service: the vehicle stream into the vehicle list, the
// selected vehicle's photos and schematic, the monitor toggle, and the jump to a camera lane.
#include <sys/resource.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "fakes/fake_service.h"
#include "helpers/cell_text.h"
#include "helpers/thread_registry.h"
#include "modules/base.h"
#include "ovu/main_script.h"
#include "ovu/vehicle_list.h"
#include "ovu/zelvo_ov.h"
#include "ovu/zelvo_ov_monitoring.h"
#include "ovu_fixture.h"
#include "shared_ui/notebook.h"
#include "shared_ui/strings.h"
#include "support/decode_probe.h"
#include "support/refused_markup.h"
#include "vehicle_photos/vehicle_image.h"

namespace {

using namespace ovu_test;
using namespace std::chrono_literals;
namespace consts = helpers::consts;
namespace fs = std::filesystem;
using Fake = FakeService;

const char HOST[] = "127.0.0.1";  // the fake service's address
// The three times ascend and share the hour, so their photos fall into the same hour folder and
// differ in the file name.
const char TS1[] = "2024-05-06-07-08-09-123456";
const char TS2[] = "2024-05-06-07-08-10-500000";
const char TS3[] = "2024-05-06-07-08-11-000000";

// Builds the weighing part of a vehicle with two axles. Only the speed varies: a value of 10 is
// shown as 36.0 once km/h is chosen, because it is in metres per second.
std::string wim(const std::string& v) {
    return "<v>" + v +
           "</v><gvw>12</gvw><axconfig>C2</axconfig><acws><w>60</w><w>60</w></acws>"
           "<ads><d>3.5</d></ads>";
}

// A module page standing in for a camera page: a lane notebook with one tab per lane.
class StandInPage : public modules::base::Base {
  public:
    StandInPage(wxWindow* notebook, const std::string& name, std::string kind,
                const std::vector<std::string>& lanes)
        : Base(name), kind_(std::move(kind)) {
        // The page's window has to be created before the lane notebook, which takes it as parent.
        create_window(notebook);
        auto* tabs = new shared_ui::Notebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0,
                                             consts::LANE_MODULES);
        // Each lane's panel is named after page and lane, such as "cam2_2", while the tab shows
        // the lane alone; the jump to a lane logs the panel's name.
        for (const auto& lane : lanes)
            tabs->AddPage(
                new wxPanel(tabs, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name + "_" + lane),
                lane);
    }
    std::string class_name() const override { return kind_; }

  private:
    std::string kind_;
};

// Runs a real main window against a fake service on local ports. The tests press the monitor
// toggle, let worker threads fill the list and the photo cache, and wait for the results with
// until().
class MonitoringTest : public StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV test", consts::APP_WINDOW_NAME);
        // The test holds its own reference because some tests close the window before TearDown
        // asks the threads to stop through this state.
        shared = window->shared;
        // A short timeout and a short pause between tries keep the tests of failing photo requests
        // quick.
        shared->picture_timeout = 2s;
        shared->picture_pause = 20ms;
        // The window is pointed at the ports the fake is using. The story value comes back as
        // max_story in the picture requests.
        shared->update_status([this](ovu::StatusDict& status) {
            status.ip = HOST;
            status.communication = fake.port_text();
            status.output = fake.port_text(Fake::Port::output);
            status.pictures = fake.port_text(Fake::Port::pictures);
            status.story = "2";
        });
        // The first stream of the process gives the monitor log its own file and stops it
        // passing lines on to the main log; set it up now, so its lines reach the capture
        // whichever test runs first.
        ovu::monitor_logger(HOST).add_handler(capture);
        // The photo log passes its lines on to the main log until the start-up gives it a file.
        auto& photos = vorpel_helpers::log::get_logger("photos");
        // If the photo log passes its lines on, the capture already gets them through the main
        // log, and a second handler would record each line twice and spoil tests that count lines.
        // The flag remembers whether TearDown has a handler to remove.
        capture_photos_ = !photos.propagate();
        if (capture_photos_) photos.add_handler(capture);
        toggle().Enable();
    }
    // The threads are stopped and joined first, while the capture and the fake service they use
    // still exist; only then are the handlers taken off.
    void TearDown() override {
        shared->request_stop();
        helpers::thread_registry::registry().join_all(5s);
        ovu::monitor_logger(HOST).remove_handler(capture);
        if (capture_photos_) vorpel_helpers::log::get_logger("photos").remove_handler(capture);
        StartupFixture::TearDown();
    }

    // Waits for a condition while running the event loop, since workers' results reach the window
    // through events and a plain sleep would never deliver them. The condition is checked once
    // more after the limit. A timeout returns false rather than failing, so callers wrap the call
    // in ASSERT_TRUE.
    bool until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            pump_events(1);
            if (done()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return done();
    }
    wxToggleButton& toggle() {
        return shared_ui::require_window<wxToggleButton>(window, consts::BTN_MONITOR);
    }
    ovu::VehicleList& list() {
        return shared_ui::require_window<ovu::VehicleList>(window, consts::LIST_CTRL);
    }
    // SetValue sends no event, so the button event is sent by hand. Passing true while the toggle
    // is already down acts as a second press without a release.
    void click_toggle(bool pressed) {
        toggle().SetValue(pressed);
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, toggle().GetId());
        event.SetEventObject(&toggle());
        event.SetInt(pressed ? 1 : 0);
        toggle().ProcessWindowEvent(event);
    }
    std::string cell(long row, const std::string& title) {
        return window->get_value_from_lctrl(title, row).value_or("<none>");
    }
    // For TS1, lane 2 and story p00 this gives
    // img_cache/S1/2024-05-06-hh-mm-ss/2024-05-06-07-mm-ss/2024-05-06-07-08-09-123456_2_p00.jpeg.
    // The first 10 characters are the date and the first 13 add the hour. The site is fixed, so
    // tests that look for photos must send vehicles of site S1.
    fs::path cached(const std::string& ts, const std::string& lane, const std::string& story) {
        return folder.path() / "img_cache" / "S1" / (ts.substr(0, 10) + "-hh-mm-ss") /
               (ts.substr(0, 13) + "-mm-ss") / (ts + "_" + lane + "_" + story + ".jpeg");
    }
    // Counts the picture requests whose text holds the timestamp, whatever their lane.
    std::size_t picture_requests(const std::string& ts) {
        std::size_t count = 0;
        for (const auto& c : fake.connections_of("pic_request"))
            count += c.raw.find(ts) != std::string::npos;
        return count;
    }
    bool capture_photos_ = false;

    Fake fake;
    ovu::ZelvoOv* window = nullptr;
    std::shared_ptr<ovu::SharedState> shared;
};

TEST_F(MonitoringTest, RowsInChosenUnitsNewestOnTopFollowedWithPhotosAndSchematic) {
    window->shared->replace_units(
        {{"distance", "m"}, {"velocity", "km/h"}, {"temperature", "C"}, {"weight", "t"}});
    // The XML declaration comes before the first document alone, as at the start of a stream; the
    // reader has to cope with it there and with its absence later.
    fake.set_output_script({{std::string("<?xml version=\"1.0\" ?>") +
                                 Fake::vehicle_document(TS1, "2", "S1", wim("10")),
                             100ms},
                            {Fake::vehicle_document(TS2, "2", "S1", wim("25")), 0ms}});
    click_toggle(true);
    EXPECT_EQ(toggle().GetLabel(), "Stop Monitoring");
    // Both the list's own records and the rows the control displays must have arrived before cells
    // are read.
    ASSERT_TRUE(until([&] { return list().rows() == 2 && list().GetItemCount() == 2; }));
    EXPECT_EQ(cell(0, "wim-ts"), TS2);
    EXPECT_EQ(cell(1, "wim-ts"), TS1);
    // 10 m/s times 3.6 is 36.0 km/h, and 25 m/s in the newer row gives 90.0.
    EXPECT_EQ(cell(1, "velocity"), "36.0");
    EXPECT_EQ(cell(0, "velocity"), "90.0");
    EXPECT_EQ(cell(0, "axle 2 weight"), "6.12");
    EXPECT_EQ(list().selected_row(), 0);
    // Vehicles are keyed by timestamp and lane, joined with an underscore.
    ASSERT_TRUE(window->not_shown_dict.count(std::string(TS2) + "_2"));

    // The followed vehicle's photos are fetched, cached with offsets and shown.
    ASSERT_TRUE(until([&] { return fs::exists(cached(TS2, "2", "p00")); }));
    // The end of the photo thread is awaited as well, because the other stories need not be on
    // disk yet when p00 appears.
    ASSERT_TRUE(until([&] { return logged("Thread for " + std::string(TS2) + " stopped.") >= 0; }));
    EXPECT_TRUE(fs::exists(cached(TS2, "2", "n02")));
    EXPECT_TRUE(fs::exists(cached(TS2, "2", "p02")));
    ASSERT_TRUE(until([&] {
        return vehicle_photos::vehicle_image::current_image.has_value() &&
               vehicle_photos::vehicle_image::current_image->find(TS2) != std::string::npos;
    }));
    const auto offsets = shared->offsets_of(std::string(TS2) + "_2");
    ASSERT_TRUE(offsets);
    // The offset is speed times time from the main photo, so story -2 lies 25 * 0.2 = 5 m on the
    // other side and has a negative sign.
    EXPECT_DOUBLE_EQ(offsets->at(1), 2.5);  // 100 ms at 25 m/s
    EXPECT_DOUBLE_EQ(offsets->at(-2), -5.0);
    auto* schematic = shared_ui::find_window_by_name(window, consts::PANE_MONITOR_SCHEMATIC);
    // A drawing left over from an earlier vehicle would make a second child.
    EXPECT_EQ(schematic->GetChildren().GetCount(), 1u);
    std::string request;
    for (const auto& c : fake.connections_of("pic_request"))
        if (c.raw.find(TS2) != std::string::npos) request = c.raw;
    // The whole request is compared, so a change in the order of elements or in the encoding fails
    // here. The lane and site come from the vehicle document, the highest story from the status.
    EXPECT_EQ(request, "<i-message type=\"pic_request\"><picture type=\"zelvo\"><ts>" +
                           std::string(TS2) +
                           "</ts><lane>2</lane><site_name>S1</site_name><encoding>base64</encoding>"
                           "<max_story>2</max_story></picture></i-message>");

    // The older row, then the newer again: the second visit comes from the cache.
    list().select(1);
    ASSERT_TRUE(until([&] { return fs::exists(cached(TS1, "2", "p00")); }));
    ASSERT_TRUE(until(
        [&] { return logged("Thread for " + std::string(TS1) + " stopped. Image found.") >= 0; }));
    // The count is taken before going back to the newer row, so any further request for it shows
    // as a difference.
    const std::size_t before = picture_requests(TS2);
    list().select(0);
    pump_events(10);
    // The absence of a request cannot be waited for, so a fixed time is given in which a wrong one
    // would arrive.
    std::this_thread::sleep_for(200ms);
    pump_events(10);
    EXPECT_EQ(picture_requests(TS2), before);
    ASSERT_TRUE(until([&] {
        return vehicle_photos::vehicle_image::current_image->find(TS2) != std::string::npos;
    }));

    // Photos of a vehicle that is no longer selected arrive late: the shown ones stay.
    std::string ts1_base = cached(TS1, "2", "p00");
    ts1_base = fs::relative(ts1_base, folder.path()).string();
    // Cutting the ending "_p00.jpeg" leaves the common start of the vehicle's photo names, which
    // is what load_picture takes.
    ts1_base.resize(ts1_base.size() - std::string("_p00.jpeg").size());
    // The id passed is that of TS1 while the row of TS2 is selected, so the call must leave the
    // shown photo alone.
    window->load_picture(ts1_base, std::string(TS1) + "_2");
    EXPECT_NE(vehicle_photos::vehicle_image::current_image->find(TS2), std::string::npos);
}

// Looks a thread up by its registered name; a photo thread is called "get_picture_" followed by
// the vehicle's timestamp.
bool thread_running(const std::string& name) {
    const auto names = helpers::thread_registry::registry().running();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Photos are prepared for the newest selection only, one vehicle at a time, and never on the
// GUI thread. While the first photo of one vehicle is being read, the user selects a second
// vehicle and then a third: the first reads no further photo, the second none at all, and the
// third is shown.
TEST_F(MonitoringTest, PhotosArePreparedForTheNewestSelectionOnly) {
    // The photos are put into the cache beforehand, so that reading them, and not fetching them,
    // is what the test observes.
    for (const char* ts : {TS1, TS2, TS3}) {
        for (const char* story : {"n01", "p00", "p01"}) {
            fs::create_directories(cached(ts, "1", story).parent_path());
            write_file(cached(ts, "1", story), Fake::photo(std::nullopt));
        }
    }
    fake.set_output_script({{Fake::vehicle_document(TS1, "1", "S1", wim("10")), 0ms},
                            {Fake::vehicle_document(TS2, "1", "S1", wim("10")), 0ms},
                            {Fake::vehicle_document(TS3, "1", "S1", wim("10")), 0ms}});
    click_toggle(true);
    namespace vi = vehicle_photos::vehicle_image;
    // The optional is tested first, because no photo may be shown at that moment.
    const auto shows = [](const char* ts) {
        return vi::current_image.has_value() && vi::current_image->find(ts) != std::string::npos;
    };
    ASSERT_TRUE(until([&] { return list().rows() == 3 && shows(TS3); }));
    vi::set_placeholders();

    // The probe starts after TS3 has been shown once, so its counts cover the selections below. It
    // holds a read whose path contains TS1 until release() is called, which keeps that read going
    // while the user moves on.
    DecodeProbe probe([](const std::string& path) { return path.find(TS1) != std::string::npos; });
    // The newest vehicle is on top, so the rows are TS3 at 0, TS2 at 1 and TS1 at 2.
    list().select(2);  // TS1
    ASSERT_TRUE(until([&] { return probe.holding(); }));
    list().select(1);  // TS2, while a photo of TS1 is read
    // Waiting for this vehicle's photo thread to end makes sure its photos had their chance to be
    // queued before the third selection. Without the wait, a count of zero could just mean that
    // the thread was late.
    ASSERT_TRUE(until([&] { return !thread_running("get_picture_" + std::string(TS2)); }));
    list().select(0);  // TS3
    ASSERT_TRUE(until([&] { return !thread_running("get_picture_" + std::string(TS3)); }));
    // The held read may finish only now, after the newest selection has been made.
    probe.release();
    ASSERT_TRUE(until([&] { return shows(TS3); }));
    pump_events();

    EXPECT_EQ(probe.count(TS1), 1);  // the photo being read when the user moved on
    EXPECT_EQ(probe.count(TS2), 0);  // left before its turn came
    EXPECT_EQ(probe.count(TS3), 3);  // n01, p00 (for two slots) and p01
    // Reads of different vehicles must not overlap, even though three selections were made while
    // one read was held.
    EXPECT_EQ(probe.most_at_once(), 1);
    EXPECT_FALSE(probe.any_on_gui_thread());
}

// The highest resident memory of the process so far, in kB.
long peak_resident_kb() {
    // The mark never falls, so the difference of two calls shows how far the peak rose in between,
    // even if the memory has been freed since.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A best photo of 16000 x 16000 pixels (a JPEG decoder would make 768 MB of it). It is measured
// from its header and refused, on the first show and again from the cache; the cached file stays
// as received.
TEST_F(MonitoringTest, APhotoOfTooManyPixelsIsRefusedWithoutBeingDecoded) {
    const std::string huge = Fake::photo_of_size(16000, 16000);
    // The replier keeps its own copy of the photo. The second picture in the reply is an ordinary
    // one, so the refusal concerns a single photo and not the reply as a whole.
    fake.set_picture_replier([huge](const std::string&) {
        return "<reply><status>OK</status><pictures><picture index=\"0\">" + encode_base64(huge) +
               "</picture><picture index=\"1\">" + encode_base64(Fake::photo(std::nullopt)) +
               "</picture></pictures></reply>";
    });
    fake.set_output_script({{Fake::vehicle_document(TS1, "1", "S1", wim("10")), 100ms},
                            {Fake::vehicle_document(TS2, "1", "S1", wim("10")), 0ms}});
    // The baseline is taken after the huge JPEG has been built, so making it does not count
    // towards the growth.
    const long peak_before = peak_resident_kb();
    click_toggle(true);
    // The log names the photo by its path relative to the working folder, with forward slashes.
    const std::string first = fs::relative(cached(TS2, "1", "p00"), folder.path()).generic_string();
    const std::string failed = "Receiving image " + first + " failed.";
    ASSERT_TRUE(until([&] { return logged(failed) >= 0; }, 20s));
    // The received bytes must be in the cache unchanged, although the photo was refused for
    // display.
    EXPECT_EQ(read_file(cached(TS2, "1", "p00")), huge);

    // Away and back: the second show comes from the cache and is refused the same way.
    capture->clear();
    // The capture was emptied before this step, so the failure line found below must come from the
    // second show.
    list().select(1);
    ASSERT_TRUE(until([&] { return fs::exists(cached(TS1, "1", "p00")); }));
    list().select(0);
    ASSERT_TRUE(until([&] { return logged(failed) >= 0; }, 20s));
    EXPECT_EQ(read_file(cached(TS2, "1", "p00")), huge);
    // The limit is 200 MB in kB, far below the 768 MB that decoding would need but with room for
    // the ordinary work of the window.
    EXPECT_LT(peak_resident_kb() - peak_before, 200 * 1024);
}

// A 4 MB licence plate: its cell shows the display length of it and an ellipsis; the list's
// record of the vehicle keeps the whole text.
TEST_F(MonitoringTest, AHugeTagValueShowsItsDisplayLengthInTheCell) {
    // Shifting 4 by 20 bits gives 4,194,304 characters.
    const std::string plate(4u << 20, 'P');
    fake.set_output_script(
        {{"<zld v=\"1\"><site><name>S1</name><vehicles><vehicle><wim><ts>" + std::string(TS1) +
              "</ts><lane>1</lane>" + wim("10") + "</wim><anpr><lp>" + plate +
              "</lp></anpr></vehicle></vehicles></site></zld>",
          0ms}});
    window->Show();
    click_toggle(true);
    // The limit is raised to 60 seconds because the large document takes longer to pass through
    // the stream and the parser.
    ASSERT_TRUE(until([&] { return list().rows() == 1 && list().GetItemCount() == 1; }, 60s));
    pump_events(10);
    const auto titles = list().column_titles();
    // If the title is missing, the search gives the number of titles, which the next check rejects
    // before it is used as a column.
    const auto column = std::find(titles.begin(), titles.end(), "licence plate") - titles.begin();
    ASSERT_LT(column, static_cast<long>(titles.size()));
    // The control's text is cut to the display length plus one ellipsis character, while cell()
    // below reads the list's record and gets all 4 MB.
    EXPECT_EQ(shared_ui::from_wx(list().GetItemText(0, column)),
              std::string(helpers::cell_text::CELL_DISPLAY_LENGTH, 'P') + "\u2026");
    EXPECT_EQ(cell(0, "licence plate"), plate);
    EXPECT_EQ(cell(0, "wim-ts"), TS1);
}

TEST_F(MonitoringTest, BrokenStreamPartsAreDroppedAndMonitoringGoesOn) {
    const std::string no_lane =
        "<zld v=\"1\"><site><name>S2</name><vehicles><vehicle><anpr><lp>X</lp></anpr></vehicle>"
        "</vehicles></site></zld>";
    // The byte 0xFF cannot occur in UTF-8 text, so this document fails to parse whatever its
    // structure.
    const std::string not_utf8 = Fake::vehicle_document(TS1, "1", "S\xff");
    const std::string no_site = "<zld v=\"1\"><site><vehicles><vehicle><wim><ts>" +
                                std::string(TS2) +
                                "</ts><lane>1</lane></wim></vehicle></vehicles></site></zld>";
    // The parts go out in order and each breaks a different rule. "<zl" and the part after it form
    // one valid document cut inside its start tag, which must be joined again; it has a site but
    // no vehicle. The last part has a vehicle but no site.
    fake.set_output_script({{"junk</zld><?xml version='1.0'?>", 0ms},
                            {no_lane, 0ms},
                            {not_utf8, 0ms},
                            {"<zld v=\"1\"><a></zld>", 0ms},
                            {"<zl", 50ms},
                            {"d v=\"1\"><site><name>S1</name></site></zld>", 0ms},
                            {no_site, 0ms}});
    click_toggle(true);
    // The single row comes from the last part, so reaching it shows that the broken parts before
    // it did not end the stream.
    ASSERT_TRUE(until([&] { return list().rows() == 1; }));
    EXPECT_EQ(cell(0, "wim-ts"), TS2);
    // S2 was replaced by the later S1, and the last document, having no site, left S1 in place.
    EXPECT_EQ(shared->vehicle_site(), "S1");  // the site of the last document that had one
    EXPECT_GE(logged("Could not extract lane number from"), 0);
    EXPECT_GE(logged("A vehicle without wim-ts or wim-lane was skipped."), 0);
    EXPECT_GE(logged("The vehicle document has no site/name"), 0);
    int parse_errors = 0;
    for (const auto& record : capture->records())
        parse_errors += record.message.starts_with("An error has occurred while parsing vehicle");
    EXPECT_EQ(parse_errors, 3);  // the leftover end marker, the bytes not UTF-8, the bad XML
    // The toggle is still down, so monitoring was not given up.
    EXPECT_TRUE(toggle().GetValue());
}

TEST_F(MonitoringTest, ColumnLookupsAndTags) {
    // These are the columns' tags, such as "wim-v", not the titles in the header, such as
    // "velocity".
    const auto tags = window->get_lctrl_column_names();
    EXPECT_NE(std::find(tags.begin(), tags.end(), "wim-v"), tags.end());
    EXPECT_NE(std::find(tags.begin(), tags.end(), "axle 1 weight"), tags.end());
    list().insert_top();
    list().publish(1, std::nullopt);
    // Values are looked up by title, so a tag finds nothing and is logged, whereas a known title
    // in an unfilled row gives an empty string.
    EXPECT_EQ(window->get_value_from_lctrl("wim-v", 0), std::nullopt);
    EXPECT_GE(logged("Value wim-v was not found for row 0."), 0);
    EXPECT_EQ(window->get_value_from_lctrl("velocity", 0), "");
    // The lookup goes both ways: a title gives its tag and a tag gives its title.
    const std::pair<const char*, const char*> tag_cases[] = {
        {"velocity", "wim-v"}, {"trace", "wim-trace"}, {"wim-v", "velocity"}};
    for (const auto& [title, tag] : tag_cases) EXPECT_EQ(window->get_tag(title, "wim"), tag);
    // A title is turned into its tag first, so "num-of-axles" gives "naxles" and not "of".
    // Otherwise the second part between dashes is taken, "b" from "a-b-c", and a name without
    // dashes stays as it is.
    const std::pair<const char*, const char*> base_cases[] = {{"velocity", "v"},
                                                              {"num-of-axles", "naxles"},
                                                              {"wim-trace", "trace"},
                                                              {"a-b-c", "b"},
                                                              {"axle 1 weight", "axle 1 weight"}};
    for (const auto& [title, base] : base_cases) EXPECT_EQ(window->get_base_tag(title), base);
}

TEST_F(MonitoringTest, AnOlderSelectedRowStaysSelected) {
    // The long pause before the third vehicle leaves time to select the older row while two rows
    // exist.
    fake.set_output_script({{Fake::vehicle_document(TS1, "1", "S1", wim("10")), 300ms},
                            {Fake::vehicle_document(TS2, "1", "S1", wim("10")), 1000ms},
                            {Fake::vehicle_document(TS3, "1", "S1", wim("10")), 0ms}});
    click_toggle(true);
    ASSERT_TRUE(until([&] { return list().rows() == 2; }));
    list().select(1);  // the older vehicle
    ASSERT_TRUE(until([&] { return list().rows() == 3; }));
    // The new row on top moves the selected vehicle from row 1 to row 2. The id check below
    // confirms that the selection moved with the vehicle.
    EXPECT_EQ(list().selected_row(), 2);
    EXPECT_EQ(window->get_unique_id(2), std::string(TS1) + "_1");
}

TEST_F(MonitoringTest, FiveRefusalsEndInTimeout) {
    // The port stays in the status but nothing listens on it, so each try is refused at once.
    fake.set_listening(Fake::Port::pictures, false);
    fake.set_output_script({{Fake::vehicle_document(TS1, "1", "S1", wim("10")), 0ms}});
    click_toggle(true);
    ASSERT_TRUE(until([&] { return logged("stopped. Timeout reached.") >= 0; }));
    int refusals = 0;
    for (const auto& record : capture->records())
        refusals += record.message.find("actively refused connection.") != std::string::npos;
    // Five tries are made and each logs one refusal. The count also depends on the capture being
    // attached to the photo log just once.
    EXPECT_EQ(refusals, 5);
    EXPECT_FALSE(fs::exists(cached(TS1, "1", "p00")));
}

// A picture reply that no reader reads is named by its bound in the photo log, and not asked
// for again: the service would send the same photos.
TEST_F(MonitoringTest, APictureReplyPastAReadersBoundEndsTheTries) {
    // The status is OK, so the oversized element alone can make this reply unusable.
    fake.set_picture_replier([](const std::string&) {
        return "<reply><status>OK</status><pictures>" + element_past_the_bounds("picture") +
               "</pictures></reply>";
    });
    fake.set_output_script({{Fake::vehicle_document(TS1, "1", "S1", wim("10")), 0ms}});
    click_toggle(true);
    ASSERT_TRUE(until([&] { return logged("Thread for " + std::string(TS1) + " stopped") >= 0; }));
    // logged() gives the position of the line in the capture, or a negative number if there is
    // none, so it is checked before it is used as an index.
    const int refusal = logged(std::string(PAST_THE_BOUND));
    ASSERT_GE(refusal, 0);
    EXPECT_NE(capture->records()[refusal].message.find(
                  "The picture reply from 127.0.0.1:" + fake.port_text(Fake::Port::pictures) +
                  " was not read. "),
              std::string::npos)
        << capture->records()[refusal].message;
    // The tries must end because of the unreadable reply and not because time ran out; a single
    // request confirms it.
    EXPECT_LT(logged("Timeout reached."), 0);
    EXPECT_EQ(picture_requests(TS1), 1u);
    EXPECT_FALSE(fs::exists(cached(TS1, "1", "p00")));
}

TEST_F(MonitoringTest, LanesFilterDropsOtherLanesAndKeepsTheSite) {
    shared->set_lanes_filter(std::vector<std::string>{"1"});
    // Lanes are compared as text, so "01" does not pass a filter for "1". The skipped vehicles
    // carry another site, one before and one after the accepted vehicle.
    fake.set_output_script({{Fake::vehicle_document(TS1, "2", "Other"), 0ms},
                            {Fake::vehicle_document(TS2, "1", "S1"), 0ms},
                            {Fake::vehicle_document(TS3, "01", "Other"), 0ms}});
    click_toggle(true);
    ASSERT_TRUE(until(
        [&] { return logged("Vehicle skipped because of filter.") >= 0 && list().rows() >= 1; }));
    // More events are handled so that a third vehicle let through by mistake could still add its
    // row.
    pump_events(20);
    EXPECT_EQ(list().rows(), 1);
    EXPECT_EQ(cell(0, "wim-ts"), TS2);
    // The site "Other" of the skipped vehicles must not replace that of the accepted one, even
    // when it arrives later.
    EXPECT_EQ(shared->vehicle_site(), "S1");
}

TEST_F(MonitoringTest, ReleaseAndPressOwnTheToggleAndOptions) {
    // With nothing to read, the monitoring thread waits on its connection, and a change of owner
    // is noticed only when it wakes.
    fake.set_output_script({});  // connected, silent
    click_toggle(true);
    ASSERT_TRUE(
        until([&] { return fake.connections().empty() && logged("Monitoring started") >= 0; }));
    // The identifier says which thread owns the monitoring; zero means none does.
    const auto first = shared->monitoring_identifier.load();
    EXPECT_NE(first, 0u);
    click_toggle(false);
    // The release takes effect at once for the identifier and the label, while the old thread ends
    // later and logs that it was replaced with None.
    EXPECT_EQ(shared->monitoring_identifier, 0u);
    EXPECT_EQ(toggle().GetLabel(), "Start Monitoring");
    ASSERT_TRUE(until([&] {
        return logged("Thread " + std::to_string(first) + " has been replaced with None.") >= 0;
    }));
    click_toggle(true);
    const auto second = shared->monitoring_identifier.load();
    EXPECT_NE(second, first);
    click_toggle(true);  // a press while the newer thread still runs
    const auto third = shared->monitoring_identifier.load();
    // The older thread finds a newer identifier in place of its own and logs both. It must then
    // stop without resetting the toggle, which now belongs to the third thread.
    ASSERT_TRUE(until([&] {
        return logged("Thread " + std::to_string(second) + " has been replaced with " +
                      std::to_string(third) + ".") >= 0;
    }));
    pump_events(10);
    EXPECT_TRUE(toggle().GetValue());  // the woken thread left the toggle to the newer one
    EXPECT_EQ(toggle().GetLabel(), "Stop Monitoring");
}

TEST_F(MonitoringTest, RefusedConnectionShowsTheBoxAndReleasesTheToggle) {
    // Only the output port refuses; the toggle is released by the failed attempt itself, without a
    // click.
    fake.set_listening(Fake::Port::output, false);
    click_toggle(true);
    ASSERT_TRUE(until([&] { return !toggle().GetValue(); }));
    EXPECT_EQ(toggle().GetLabel(), "Start Monitoring");
    ASSERT_EQ(captions().size(), 1u);
    EXPECT_EQ(captions()[0], "Connection timed out");
    EXPECT_EQ(dialogs->messages[0].message,
              "Connection attempt failed. Make sure you're using the correct ports.");
}

TEST_F(MonitoringTest, ServiceClosingStopsInOrder) {
    // A whole vehicle is followed by the start of a document that never gets its end, so one row
    // is expected and the unfinished rest is dropped.
    fake.set_output_script({{Fake::vehicle_document(TS1, "1") + "<zld v=\"1\"><site>", 0ms}}, true);
    click_toggle(true);
    ASSERT_TRUE(until([&] { return !toggle().GetValue(); }));
    EXPECT_EQ(list().rows(), 1);
    EXPECT_GE(logged("Monitoring stopping because no data was received"), 0);
}

TEST_F(MonitoringTest, ClosingWithTheStreamBlockedEndsWithinSeconds) {
    fake.set_output_script({});
    click_toggle(true);
    ASSERT_TRUE(until([&] { return logged("Monitoring started") >= 0; }));
    // The pause lets the thread get from logging its start into the blocking read that this test
    // is about.
    std::this_thread::sleep_for(100ms);
    // With true the close is forced and cannot be vetoed.
    window->Close(true);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(helpers::thread_registry::registry().join_all(5s));
    // The clock started after Close returned, so this measures the wait for the threads alone. The
    // bound is tighter than the 5 seconds allowed for joining.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

// The service keeps sending one document that never ends. Closing the window ends every
// thread at once, at any level of the monitor log (each read is logged at debug level).
class EndlessDocumentTest : public MonitoringTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndlessDocumentTest, ClosingWhileItStreamsEndsEveryThread) {
    auto& monitor = ovu::monitor_logger(HOST);
    // Puts the monitor log's level back even if an ASSERT leaves the test early; the logger
    // outlives the test, and a changed level would carry over to the next ones.
    struct LevelBack {
        vorpel_helpers::log::Logger& logger;
        int level;
        ~LevelBack() { logger.set_level(level); }
    } level_back{monitor, monitor.level()};
    monitor.set_level(GetParam());
    // The generator counts while the test reads, hence the atomic. It is shared because the fake
    // service, a member of the fixture, lives longer than this function's local variables.
    auto writes = std::make_shared<std::atomic<std::size_t>>(0);
    fake.set_output_generator(
        [writes, next = Fake::endless_document()](std::size_t n) {
            ++*writes;
            return next(n);
        },
        0ms);
    click_toggle(true);
    // 8 MB sent, more than the sockets hold: the thread is well into the document.
    ASSERT_TRUE(until([&] { return *writes > 128; }, 30s));
    window->Close(true);
    // This runs the same joining of threads as the program's exit and must finish within 2
    // seconds.
    EXPECT_TRUE(ovu::join_threads_at_exit(2s));
    // A negative result means that no such line was logged.
    EXPECT_LT(logged("Threads still running at exit"), 0);
}

INSTANTIATE_TEST_SUITE_P(MonitorLogLevels, EndlessDocumentTest,
                         ::testing::Values(vorpel_helpers::log::INFO, vorpel_helpers::log::DEBUG),
                         [](const auto& info) {
                             // Names the two runs by level, so that test output reads Info or
                             // Debug in place of a number.
                             return info.param == vorpel_helpers::log::DEBUG ? std::string("Debug")
                                                                             : std::string("Info");
                         });

// Tests the jump from a vehicle to its camera lane without any stream: pages and rows are put in
// by hand and the command handler is called directly.
class LaneJumpTest : public MonitoringTest {
  protected:
    void add_page(const std::string& name, const std::string& kind,
                  const std::vector<std::string>& lanes) {
        auto& modules = shared_ui::require_window<wxNotebook>(window, consts::X_MODULES);
        modules.AddPage(new StandInPage(&modules, name, kind, lanes), name);
    }
    // Adds a vehicle as the top row with nothing but its lane filled in, and publishes it so that
    // the window can read it.
    void vehicle_on(const std::string& lane) {
        list().insert_top();
        const auto titles = list().column_titles();
        for (std::size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == "wim-lane") list().set_cell(0, static_cast<long>(i), lane);
        list().publish(1, 0);
    }
    // The handler gets the menu event that the key would cause; no key press is simulated.
    void press_space() {
        wxCommandEvent event(wxEVT_MENU, window->open_lane_id);
        event.SetEventObject(&list());
        window->open_lane(event);
    }
    // The search starts at the page, because the lane notebook has the same window name on each
    // page and a search from the main window could return another page's.
    wxNotebook& lanes_of(const std::string& page) {
        return shared_ui::require_window<wxNotebook>(shared_ui::find_window_by_name(window, page),
                                                     consts::LANE_MODULES);
    }
};

TEST_F(LaneJumpTest, FirstCameraPageWithTheLaneWins) {
    // This page has the lane but is not a camera page, so it must be passed over despite coming
    // first.
    add_page("rcv1", "ReceivePanel", {"2"});
    add_page("cam_a_1", "CameraPanel", {"1", "3"});
    add_page("cam2", "CameraPanel", {"2"});
    add_page("cam3", "CameraPanel", {"2"});
    vehicle_on("2");
    press_space();
    EXPECT_EQ(shared_ui::require_window<wxNotebook>(window, consts::NOTEBOOK_MAIN).GetSelection(),
              1);
    // The pages are numbered in the order added: rcv1 0, cam_a_1 1, cam2 2, cam3 3. Both cam2 and
    // cam3 have lane 2, and the earlier one is taken.
    EXPECT_EQ(shared_ui::require_window<wxNotebook>(window, consts::X_MODULES).GetSelection(), 2);
    EXPECT_GE(logged("Selecting cam2_2 of cam2"), 0);
    EXPECT_TRUE(captions().empty());

    vehicle_on("3");
    press_space();
    EXPECT_EQ(shared_ui::require_window<wxNotebook>(window, consts::X_MODULES).GetSelection(), 1);
    // Lane 3 is the second tab of this page, so both the page and its inner tab have to be
    // selected. The page's own name contains underscores, which must not confuse the pairing of
    // page and lane.
    EXPECT_EQ(lanes_of("cam_a_1").GetSelection(), 1);
}

TEST_F(LaneJumpTest, TextComparisonNoRowAndNoCameraWarn) {
    add_page("rcv1", "ReceivePanel", {"3"});
    add_page("cam1", "CameraPanel", {"3"});
    // Lane "03" does not match the tabs named "3", because lanes are compared as text and not as
    // numbers.
    vehicle_on("03");
    press_space();
    ASSERT_EQ(captions().size(), 1u);
    EXPECT_EQ(captions()[0], "Camera not found");
    EXPECT_EQ(dialogs->messages[0].message,
              "No camera/lane found for vehicle on lane 03. Make sure you have the correct conf "
              "loaded.");
    // Without a match the main notebook stays on its first page.
    EXPECT_EQ(shared_ui::require_window<wxNotebook>(window, consts::NOTEBOOK_MAIN).GetSelection(),
              0);
    // With no row left there is no lane to read, and the message shows an empty one.
    list().delete_all();
    press_space();
    ASSERT_EQ(captions().size(), 2u);
    EXPECT_EQ(dialogs->messages[1].message,
              "No camera/lane found for vehicle on lane . Make sure you have the correct conf "
              "loaded.");
    EXPECT_GE(logged("No camera/lane found for vehicle on lane ."), 0);
}

// A picture of the Monitoring page on demo-like data, to be looked at by eye. Disabled: run with
// --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_MonitoringPage*'; the picture goes
// to $OVU_SCREENSHOT_DIR (default: the temporary folder).
TEST_F(MonitoringTest, DISABLED_MonitoringPageScreenshot) {
    // Each vehicle has one axle distance fewer than it has axle weights, for example five weights
    // and four distances in the first.
    const std::string trucks[] = {
        "<v>22.4</v><gvw>402.5</gvw><axconfig>H2S3</axconfig><acws><w>58.2</w><w>98.0</w>"
        "<w>70.4</w><w>70.1</w><w>71.0</w></acws><ads><d>3.7</d><d>6.3</d><d>1.31</d><d>1.31</d>"
        "</ads>",
        "<v>19.0</v><gvw>14.3</gvw><axconfig>C2</axconfig><acws><w>7.5</w><w>6.8</w></acws>"
        "<ads><d>2.7</d></ads>",
        "<v>24.1</v><gvw>189.0</gvw><axconfig>L2T2</axconfig><acws><w>38.0</w><w>62.0</w>"
        "<w>45.0</w><w>44.0</w></acws><ads><d>3.6</d><d>4.9</d><d>5.2</d></ads>"};
    fake.set_output_script({{Fake::vehicle_document(TS1, "1", "S1", trucks[0]), 200ms},
                            {Fake::vehicle_document(TS2, "3", "S1", trucks[1]), 200ms},
                            {Fake::vehicle_document(TS3, "2", "S1", trucks[2]), 0ms}});
    window->SetSize(1400, 900);
    // The layout of the menus issue builds the viewer; until then the test does.
    auto* photo_pane = shared_ui::find_window_by_name(window, consts::PANE_MONITOR_PHOTO);
    vehicle_photos::vehicle_image::make_vehicle_image(photo_pane);
    photo_pane->SetMinSize(wxSize(700, 500));
    window->Layout();
    window->Show();
    click_toggle(true);
    // The photo file is awaited first and its display second, since loading it into the viewer
    // follows the caching.
    ASSERT_TRUE(until([&] { return fs::exists(cached(TS3, "2", "p00")); }));
    ASSERT_TRUE(until([&] {
        return vehicle_photos::vehicle_image::current_image.has_value() &&
               vehicle_photos::vehicle_image::current_image->find(TS3) != std::string::npos;
    }));
    // The picture is copied from the screen, so a window lying on top would appear in it.
    window->Raise();
    // Five rounds of 200 ms give the desktop about a second to finish drawing.
    for (int round = 0; round < 5; ++round) {
        pump_events(20);
        wxMilliSleep(200);
    }
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(rect.GetSize());
    {
        // The block ends the memory context before saving, because a bitmap should not be used
        // elsewhere while it is selected into one.
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    const char* dir = std::getenv("OVU_SCREENSHOT_DIR");
    const fs::path path =
        fs::path(dir != nullptr ? dir : fs::temp_directory_path()) / "monitoring_page.png";
    ASSERT_TRUE(bitmap.SaveFile(shared_ui::to_wx(path.string()), wxBITMAP_TYPE_PNG));
    std::printf("Picture: %s\n", path.string().c_str());
}

}  // namespace
