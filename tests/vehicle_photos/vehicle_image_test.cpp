/*
 * Drives the real photo viewer in a wxWidgets frame and checks what its slots and labels show.
 * Each test gets its own program folder with photos of one solid colour, and a slot read back as a
 * colour tells which file it shows. The fixture installs a capturing log and scripted dialogs and
 * resets the viewer's shared state; a test then writes photos, builds the window and calls or
 * clicks. A change called on the GUI thread shows at once, while steps and calls from other
 * threads show only after events are pumped. Slots are listed as main, previous, current, next.
 */
#include "vehicle_photos/vehicle_image.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/generic/statbmpg.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "fakes/fake_service.h"
#include "helpers/consts.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "support/decode_probe.h"
#include "support/gui_test.h"
#include "support/test_paths.h"
#include "vorpel_helpers/log.h"

namespace vi = vehicle_photos::vehicle_image;
namespace logging = vorpel_helpers::log;
namespace fs = std::filesystem;
using shared_ui::find_window_by_name;

namespace {

// Colours the test photos are told apart by (JPEG keeps the dominant channel).
enum class Tint { placeholder, red, green, blue, yellow, other };

// Judges by the centre pixel alone, which is enough for photos of one colour, whatever size they
// were scaled to. The wide thresholds absorb what JPEG compression does to a pure colour. A light
// pixel with nearly equal channels counts as the placeholder. The image must be valid, so a slot
// without a bitmap cannot be read this way.
Tint tint_of(const wxImage& image) {
    const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
    const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
    if (r > 180 && g > 180 && b < 80) return Tint::yellow;
    if (r > 180 && g < 80 && b < 80) return Tint::red;
    if (g > 180 && r < 80 && b < 80) return Tint::green;
    if (b > 180 && r < 80 && g < 80) return Tint::blue;
    if (std::abs(r - g) < 16 && std::abs(g - b) < 16 && r > 150) return Tint::placeholder;
    return Tint::other;
}

// The inverse of tint_of for the four pure colours. The default purple has red and green 128
// apart, so it reads back as other and cannot pass for the grey placeholder.
wxColour colour_of(Tint tint) {
    switch (tint) {
        case Tint::red:
            return {255, 0, 0};
        case Tint::green:
            return {0, 255, 0};
        case Tint::blue:
            return {0, 0, 255};
        case Tint::yellow:
            return {255, 255, 0};
        default:
            return {128, 0, 128};
    }
}

// A program folder of its own with the placeholder picture and a picture cache. Story markers
// are only looked for in file names, so the folder's random name never reads as one.
class ProgramFolder {
  public:
    ProgramFolder() : path_(dir_.path()) {
        fs::create_directories(path_ / "vehicle_photos" / "res");
        // The picture is copied from the source tree, so a test can delete its own copy without
        // touching the original.
        fs::copy_file(ovu_test::source_dir() / "src" / "vehicle_photos" / "res" / "no_image.png",
                      path_ / "vehicle_photos" / "res" / "no_image.png");
        cache_ = path_ / "img_cache" / "generic" / "2026-12-17-10-mm-ss";
        fs::create_directories(cache_);
    }
    const fs::path& path() const { return path_; }
    const fs::path& cache() const { return cache_; }

    // Writes the photo of `story` for the test vehicle; returns its path.
    std::string photo(const std::string& story, Tint tint, int w = 1280, int h = 960,
                      const fs::path& folder = {}) const {
        // Photos in one folder differ only in their story, which makes n01, p00 and p01 neighbours
        // for the viewer. Another folder gives a second vehicle with the same file names. Writing
        // the same story twice in one folder replaces the earlier photo.
        const fs::path dir = folder.empty() ? cache_ : folder;
        fs::create_directories(dir);
        const fs::path file = dir / ("2026-12-17T10-00-00_1_" + story + ".jpeg");
        wxImage image(w, h);
        const wxColour c = colour_of(tint);
        image.SetRGB(wxRect(0, 0, w, h), c.Red(), c.Green(), c.Blue());
        // A failed save marks the test as failed but does not stop it; the path is returned all
        // the same.
        EXPECT_TRUE(image.SaveFile(file.string(), wxBITMAP_TYPE_JPEG));
        return file.string();
    }

  private:
    // Must stay declared before path_: members are initialised in this order, and the constructor
    // takes path_ from dir_. It also has to live as long as the photos are in use.
    ovu_test::TempDir dir_;
    fs::path path_, cache_;
};

// Keeps what reaches the main log.
class CapturedLog : public logging::Handler {
  public:
    std::vector<std::pair<int, std::string>> records;
    // Both the level and the whole text must match, so a message with the right words at another
    // level counts as zero.
    int count(int level, const std::string& message) const {
        return static_cast<int>(std::count(records.begin(), records.end(),
                                           std::pair<int, std::string>(level, message)));
    }

  protected:
    // Stores the record's own message and ignores the first argument, so the comparisons work on
    // record.message alone.
    void emit(const std::string&, const logging::Record& record) override {
        records.emplace_back(record.level, record.message);
    }
};

// Gives each test a fresh viewer environment. The viewer keeps its settings, current photo and
// offsets outside any window, so they would pass from one test to the next if SetUp did not set
// them again. The window itself is left to build, because some tests change settings or write
// files first.
class PhotoViewer : public ::testing::Test {
  protected:
    void SetUp() override {
        old_level_ = logging::get_logger("").level();
        logging::get_logger("").set_level(logging::DEBUG);
        logging::get_logger("").add_handler(log_);
        auto dialogs = std::make_unique<ovu_test::ScriptedDialogs>();
        // The raw pointer is taken before ownership moves away. It serves to read what was
        // launched and must not be used after TearDown has replaced the dialogs.
        dialogs_ = dialogs.get();
        shared_ui::set_dialogs(std::move(dialogs));
        helpers::consts::init(folder_.path());
        // Has to come before build, as the slots are sized from the screen height given here. With
        // 1080 the main slot is 756x567 and the small ones are 252x189, the sizes most tests
        // expect.
        vi::load(folder_.path(), 1080);
        vi::current_image.reset();
        vi::image_offsets.reset();
    }
    // Destroy only schedules a frame for deletion, so events are pumped to let it go while the
    // dialogs and the log are still in place. A test that destroys the frame itself sets frame_ to
    // null, or it would be destroyed twice.
    void TearDown() override {
        if (frame_ != nullptr) frame_->Destroy();
        ovu_test::pump_events();
        shared_ui::set_dialogs(nullptr);
        logging::get_logger("").remove_handler(log_);
        logging::get_logger("").set_level(old_level_);
    }

    // An empty handler leaves stepping to the viewer's own file names; a given one chooses the
    // main photo of a step. The layout and the pumped events let the slots take their final places
    // before a test looks at them.
    void build(vi::AdjacentImageHandler handler = {}, bool show_image = true) {
        frame_ = new wxFrame(nullptr, wxID_ANY, "photos", wxDefaultPosition, wxSize(1200, 800));
        panel_ = new wxPanel(frame_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                             "photo");
        vi::make_vehicle_image(panel_, std::move(handler), show_image);
        frame_->Show();
        frame_->Layout();
        ovu_test::pump_events();
    }

    // Pumps events until `done`, for at most ten seconds; whether it came true.
    static bool until(const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            ovu_test::pump_events(1);
            wxMilliSleep(10);
        }
        // Asked once more after the last pause, so a result that arrives during it still counts.
        return done();
    }
    // What the four slots show once a step's photos, read off the GUI thread, are set: waits
    // for `expected` and returns what is shown then.
    std::vector<Tint> settles_on(const std::vector<Tint>& expected) {
        // The outcome of the wait is ignored on purpose: on a timeout the caller's comparison
        // fails and prints the colours really shown, which says more than a plain false.
        until([&] { return tints() == expected; });
        return tints();
    }

    // Looks the slot up by name at each use, so the fixture holds no pointer into a window that a
    // test may have destroyed.
    wxGenericStaticBitmap& photo(const std::string& name) {
        return shared_ui::require_window<wxGenericStaticBitmap>(panel_, name);
    }
    wxImage shown(const std::string& name) { return photo(name).GetBitmap().ConvertToImage(); }
    wxSize shown_size(const std::string& name) { return photo(name).GetBitmap().GetSize(); }
    Tint tint(const std::string& name) { return tint_of(shown(name)); }
    std::string label(const std::string& name) {
        return shared_ui::require_window<wxStaticText>(panel_, name).GetLabel().utf8_string();
    }
    wxSpinButton& spin() {
        // The button is found by its type, and only among the direct children of the panel; moved
        // into a nested panel it would no longer be found here.
        for (wxWindow* child : panel_->GetChildren()) {
            if (auto* s = dynamic_cast<wxSpinButton*>(child)) return *s;
        }
        throw std::runtime_error("The viewer has no spin button.");
    }
    // The event is handled before this returns, so current_image can be checked straight away. The
    // photos of the step are read on another thread and have to be waited for.
    void spin_event(wxEventType type) {
        wxSpinEvent event(type, spin().GetId());
        event.SetEventObject(&spin());
        spin().ProcessWindowEvent(event);
    }
    // Hands the event straight to the slot, so neither the mouse position nor a covering window
    // matters. Whether a click on the display reaches the slot is left to
    // RealClickOnTheLowerPhotoSteps.
    void click(const std::string& name) {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetEventObject(&photo(name));
        photo(name).ProcessWindowEvent(event);
    }
    // What the four slots show, main first.
    std::vector<Tint> tints() {
        return {tint("photo_main"), tint("photo_0"), tint("photo_1"), tint("photo_2")};
    }
    std::vector<std::string> labels() {
        return {label("photo_label_main"), label("photo_label_0"), label("photo_label_1"),
                label("photo_label_2")};
    }
    // Which labels are visible at all, main first.
    std::vector<bool> visible_labels() {
        std::vector<bool> result;
        for (const char* name :
             {"photo_label_main", "photo_label_0", "photo_label_1", "photo_label_2"}) {
            result.push_back(shared_ui::require_window<wxStaticText>(panel_, name).IsShown());
        }
        return result;
    }

    ProgramFolder folder_;
    std::shared_ptr<CapturedLog> log_ = std::make_shared<CapturedLog>();
    int old_level_ = logging::NOTSET;
    ovu_test::ScriptedDialogs* dialogs_ = nullptr;  // owned by shared_ui
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
};

using T = Tint;

TEST_F(PhotoViewer, SlotSizesFollowTheScreenHeight) {
    struct Case {
        std::optional<int> height;
        wxSize main, small;
    };
    // A small slot has a third of the main slot's sides, rounded down: 1007 / 3 gives 335 and 350
    // / 3 gives 116.
    const Case cases[] = {
        {1080, {756, 567}, {252, 189}},
        {1440, {1007, 756}, {335, 252}},
        {std::nullopt, {350, 262}, {116, 87}},  // the program's sizes off Windows
    };
    for (const auto& c : cases) {
        vi::load(folder_.path(), c.height);
        build();
        EXPECT_EQ(photo("photo_main").GetMinSize(), c.main);
        EXPECT_EQ(shown_size("photo_main"), c.main);
        for (const char* small : {"photo_0", "photo_1", "photo_2"}) {
            EXPECT_EQ(photo(small).GetMinSize(), c.small) << small;
            EXPECT_EQ(shown_size(small), c.small) << small;
            EXPECT_EQ(photo(small).GetParent()->GetName(), "panel_scroll");
        }
        EXPECT_EQ(tints(),
                  (std::vector<T>{T::placeholder, T::placeholder, T::placeholder, T::placeholder}));
        EXPECT_EQ(labels(), std::vector<std::string>(4, ""));
        EXPECT_EQ(visible_labels(), std::vector<bool>(4, false));  // no empty yellow strokes
        // Labels lie on their photos, so they stay visible on top of them.
        EXPECT_EQ(find_window_by_name(panel_, "photo_label_1")->GetParent(), &photo("photo_1"));
        EXPECT_EQ(find_window_by_name(panel_, "photo_label_main")->GetPosition(), wxPoint(10, 10));
        EXPECT_EQ(spin().GetMin(), -50);
        EXPECT_EQ(spin().GetMax(), 50);
        // Each round needs a new window, because the slots get their sizes when they are built.
        // The null pointer keeps TearDown from destroying the last frame again.
        frame_->Destroy();
        frame_ = nullptr;
        ovu_test::pump_events();
    }
}

TEST_F(PhotoViewer, ShowsAVehicleWithItsOffsets) {
    folder_.photo("n01", T::red);
    const std::string p00 = folder_.photo("p00", T::green, 1920, 1080);
    folder_.photo("p01", T::blue);
    build();
    // No waiting is needed: called on the GUI thread, the change has set all four slots when it
    // returns. Each slot looks up the offset of its own story, and the main and middle slots both
    // show p00. The main photo is 756 * 1080 / 1920 = 425 high, the middle one 252 * 1080 / 1920 =
    // 141.
    vi::change_image(p00, vi::OffsetMap{{-1, -2.5}, {0, 0.0}, {1, 3.75}});

    EXPECT_EQ(tints(), (std::vector<T>{T::green, T::red, T::green, T::blue}));
    EXPECT_EQ(labels(), (std::vector<std::string>{"0: 0.0m", "-1: -2.5m", "0: 0.0m", "1: 3.75m"}));
    EXPECT_EQ(shown_size("photo_main"), wxSize(756, 425));
    EXPECT_EQ(shown_size("photo_1"), wxSize(252, 141));
    EXPECT_EQ(shown_size("photo_0"), wxSize(252, 189));
    EXPECT_EQ(vi::current_image, p00);
}

TEST_F(PhotoViewer, MissingNeighboursShowThePlaceholder) {
    const std::string p00 = folder_.photo("p00", T::green, 960, 1280);  // portrait
    build();
    vi::change_image(p00, vi::OffsetMap{{0, 1.25}});
    // Neither n01 nor p01 exists, so both outer slots fall back to the placeholder. Their labels
    // are hidden as well as emptied.
    EXPECT_EQ(tints(), (std::vector<T>{T::green, T::placeholder, T::green, T::placeholder}));
    EXPECT_EQ(labels(), (std::vector<std::string>{"0: 1.25m", "", "0: 1.25m", ""}));
    EXPECT_EQ(visible_labels(), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(shown_size("photo_main"), wxSize(756, 567));  // stretched, as the slots are
}

TEST_F(PhotoViewer, AVehicleWithoutOffsetsShowsNoneOfThePreviousVehicle) {
    const std::string first = folder_.photo("p00", T::green);
    build();
    vi::change_image(first, vi::OffsetMap{{0, 2.0}});
    ASSERT_EQ(label("photo_label_main"), "0: 2.0m");

    // Neighbours are looked for in the photo's own folder. This one has a p01 but no n01, so the
    // previous slot must show the placeholder and nothing of the first vehicle.
    const fs::path other = folder_.cache() / "second";
    const std::string second = folder_.photo("p00", T::blue, 1280, 960, other);
    folder_.photo("p01", T::red, 1280, 960, other);
    vi::change_image(second);
    EXPECT_EQ(tints(), (std::vector<T>{T::blue, T::placeholder, T::blue, T::red}));
    EXPECT_EQ(labels(), std::vector<std::string>(4, ""));
    EXPECT_FALSE(vi::image_offsets.has_value());

    vi::change_image(first, vi::OffsetMap{});  // an empty map is no offsets either
    EXPECT_EQ(labels(), std::vector<std::string>(4, ""));
}

TEST_F(PhotoViewer, StepsAcrossStories) {
    folder_.photo("n01", T::red);
    const std::string p00 = folder_.photo("p00", T::green);
    const std::string p01 = folder_.photo("p01", T::blue);
    folder_.photo("p02", T::yellow);
    build();
    vi::change_image(p00, vi::OffsetMap{{-1, -2.5}, {0, 0.0}, {1, 3.75}, {2, 7.5}});

    spin_event(wxEVT_SPIN_DOWN);  // the down arrow: next story
    // The current photo moves as soon as the step is taken, ahead of the bitmaps. The colours are
    // therefore waited for, but this is not.
    EXPECT_EQ(vi::current_image, p01);
    EXPECT_EQ(settles_on({T::blue, T::green, T::blue, T::yellow}),
              (std::vector<T>{T::blue, T::green, T::blue, T::yellow}));
    EXPECT_EQ(labels(), (std::vector<std::string>{"1: 3.75m", "0: 0.0m", "1: 3.75m", "2: 7.5m"}));

    click("photo_2");
    EXPECT_EQ(settles_on({T::yellow, T::blue, T::yellow, T::placeholder}),
              (std::vector<T>{T::yellow, T::blue, T::yellow, T::placeholder}));
    EXPECT_EQ(label("photo_label_2"), "");

    click("photo_2");  // past the last story: nothing changes
    ovu_test::pump_events();
    EXPECT_EQ(tints(), (std::vector<T>{T::yellow, T::blue, T::yellow, T::placeholder}));

    // Starting from p02, the two steps lead over p01 to p00 without a wait between them. That
    // works because a step starts from current_image and not from what the slots show at that
    // moment.
    click("photo_1");           // the middle photo does not step
    click("photo_0");           // previous story
    spin_event(wxEVT_SPIN_UP);  // the up arrow: previous story
    EXPECT_EQ(vi::current_image, p00);
    EXPECT_EQ(settles_on({T::green, T::red, T::green, T::blue}),
              (std::vector<T>{T::green, T::red, T::green, T::blue}));

    spin_event(wxEVT_SPIN_UP);
    EXPECT_EQ(settles_on({T::red, T::placeholder, T::red, T::green}),
              (std::vector<T>{T::red, T::placeholder, T::red, T::green}));
    spin_event(wxEVT_SPIN_UP);  // before the first story: nothing changes
    ovu_test::pump_events();
    EXPECT_EQ(tints(), (std::vector<T>{T::red, T::placeholder, T::red, T::green}));
    EXPECT_EQ(labels(), (std::vector<std::string>{"-1: -2.5m", "", "-1: -2.5m", "0: 0.0m"}));
}

// A step reads its photos off the GUI thread: the window answers while they are read, and the
// GUI thread sets the bitmaps once they are ready.
TEST_F(PhotoViewer, AStepReadsItsPhotosOffTheGuiThread) {
    folder_.photo("n01", T::red);
    const std::string p00 = folder_.photo("p00", T::green);
    folder_.photo("p01", T::blue);
    folder_.photo("p02", T::yellow);
    build();
    vi::change_image(p00, vi::OffsetMap{{0, 0.0}, {1, 3.75}});

    // Holds each read until release is called, which freezes the step at the point where the
    // photos are not ready yet.
    ovu_test::DecodeProbe probe([](const std::string&) { return true; });
    spin_event(wxEVT_SPIN_DOWN);
    ASSERT_TRUE(until([&] { return probe.holding(); }));
    bool answered = false;
    // The queued call runs only if the GUI thread gets back to its event loop. If that thread were
    // waiting for the held photo, the flag would stay false until the time ran out.
    wxTheApp->CallAfter([&] { answered = true; });
    EXPECT_TRUE(until([&] { return answered; }));  // the window answers while a photo is read
    // While the read is held, the slots keep all four photos from before the step; none of them is
    // blanked or changed early.
    EXPECT_EQ(tints(), (std::vector<T>{T::green, T::red, T::green, T::blue}));

    probe.release();
    EXPECT_EQ(settles_on({T::blue, T::green, T::blue, T::yellow}),
              (std::vector<T>{T::blue, T::green, T::blue, T::yellow}));
    // The last slot shows p02, but the map has no offset for story 2, so its label stays empty.
    EXPECT_EQ(labels(), (std::vector<std::string>{"1: 3.75m", "0: 0.0m", "1: 3.75m", ""}));
    EXPECT_FALSE(probe.any_on_gui_thread());
    EXPECT_EQ(probe.count("_p02.jpeg"), 1);  // each photo is read once, for every slot it fills
}

// A second step while the first one's photos are read: the first step's photos are dropped
// unread and the viewer ends on the second.
TEST_F(PhotoViewer, AStepOvertakenByAnotherIsDroppedUnread) {
    folder_.photo("n01", T::red);
    const std::string p00 = folder_.photo("p00", T::green);
    folder_.photo("p01", T::blue);
    folder_.photo("p02", T::yellow);
    build();
    vi::change_image(p00);
    ovu_test::DecodeProbe probe([](const std::string&) { return true; });
    spin_event(wxEVT_SPIN_DOWN);
    // Without this wait the second step could come before the first had begun to read, and the
    // count for p00 below would not be certain.
    ASSERT_TRUE(until([&] { return probe.holding(); }));
    spin_event(wxEVT_SPIN_DOWN);
    probe.release();
    EXPECT_EQ(settles_on({T::yellow, T::blue, T::yellow, T::placeholder}),
              (std::vector<T>{T::yellow, T::blue, T::yellow, T::placeholder}));
    // Gives a late result of the first step a last chance to arrive, so that a dropped step which
    // still painted its photos would be noticed.
    ovu_test::pump_events();
    EXPECT_EQ(tints(), (std::vector<T>{T::yellow, T::blue, T::yellow, T::placeholder}));
    // Of the first step only the photo held was read; p01 and p02 once, for the second step.
    EXPECT_EQ(probe.count("_p00.jpeg"), 1);
    EXPECT_EQ(probe.count("_p01.jpeg"), 1);
    EXPECT_EQ(probe.count("_p02.jpeg"), 1);
    // The second step did not start reading beside the held photo; it waited for that read to end.
    EXPECT_EQ(probe.most_at_once(), 1);
}

TEST_F(PhotoViewer, FoldersNamedLikeStoriesDoNotDisturbLabelsOrSteps) {
    // Both folders look like story markers, -7 and 1. If either were taken for the photo's story,
    // p00 would get a wrong label or none, and the step would go astray.
    const fs::path odd = folder_.cache() / "n7" / "p01";
    const std::string p00 = folder_.photo("p00", T::green, 1280, 960, odd);
    folder_.photo("p01", T::blue, 1280, 960, odd);
    build();
    vi::change_image(p00, vi::OffsetMap{{0, 0.5}, {1, 1.5}});
    EXPECT_EQ(labels(), (std::vector<std::string>{"0: 0.5m", "", "0: 0.5m", "1: 1.5m"}));
    spin_event(wxEVT_SPIN_DOWN);
    EXPECT_TRUE(until([&] { return tint("photo_main") == T::blue; }));
    EXPECT_EQ(label("photo_label_main"), "1: 1.5m");
}

TEST_F(PhotoViewer, SetPlaceholdersClearsEverything) {
    folder_.photo("n01", T::red);
    const std::string p00 = folder_.photo("p00", T::green);
    build();
    vi::change_image(p00, vi::OffsetMap{{-1, -1.0}, {0, 0.0}});
    // Clears the pictures, the labels and the shared state together. With the state left behind,
    // the next step would start from a photo no longer shown.
    vi::set_placeholders();
    EXPECT_EQ(tints(),
              (std::vector<T>{T::placeholder, T::placeholder, T::placeholder, T::placeholder}));
    EXPECT_EQ(labels(), std::vector<std::string>(4, ""));
    EXPECT_EQ(visible_labels(), std::vector<bool>(4, false));
    EXPECT_FALSE(vi::current_image.has_value());
    EXPECT_FALSE(vi::image_offsets.has_value());

    // Drops the messages of the setup, so the counts below cover just the step and the click that
    // follow.
    log_->records.clear();
    spin_event(wxEVT_SPIN_DOWN);  // no current photo: nothing to step from
    click("photo_main");          // and nothing to open
    EXPECT_EQ(tint("photo_main"), T::placeholder);
    EXPECT_TRUE(dialogs_->launched.empty());
    EXPECT_EQ(log_->count(logging::DEBUG, "Changing image in direction 1"), 1);
    EXPECT_EQ(log_->count(logging::ERROR,
                          "Can't find an adjacent image, because current image does not exist. "
                          "If you can see images, this is an error and should be reported with "
                          "steps to reproduce."),
              1);

    // Where adjacent_path throws for a name without a marker, this call logs an error and returns
    // an empty path.
    EXPECT_EQ(vi::adjacent_image(std::string("x.jpeg"), 1), "");
    EXPECT_EQ(log_->count(logging::ERROR, "p/n indicators missing from the image at x.jpeg"), 1);
}

TEST_F(PhotoViewer, ClickOnTheMainPhotoOpensItFromThePictureCacheOnly) {
    const std::string p00 = folder_.photo("p00", T::green);
    build();
    click("photo_main");
    EXPECT_TRUE(dialogs_->launched.empty());  // nothing shown yet

    vi::change_image(p00);
    click("photo_main");
    ASSERT_EQ(dialogs_->launched.size(), 1u);
    EXPECT_EQ(fs::path(dialogs_->launched[0].utf8_string()), fs::canonical(p00));

    // A photo from anywhere else is never handed to another program.
    const fs::path outside = folder_.path() / "elsewhere";
    vi::show_image(folder_.photo("p00", T::red, 64, 48, outside));
    // As text this path starts inside the picture cache, but the three parent steps lead out of
    // 2026-12-17-10-mm-ss, generic and img_cache to the program folder. A comparison of unresolved
    // prefixes would let it through.
    vi::show_image(
        (folder_.cache() / ".." / ".." / ".." / "elsewhere" / "2026-12-17T10-00-00_1_p00.jpeg")
            .string());
    vi::show_image((folder_.cache() / "missing_p00.jpeg").string());
    vi::show_image(std::string());
    EXPECT_EQ(dialogs_->launched.size(), 1u);
}

TEST_F(PhotoViewer, WithoutShowImageTheMainPhotoIgnoresClicks) {
    const std::string p00 = folder_.photo("p00", T::green);
    // The photo is shown as usual; only the click on it must have no effect.
    build({}, false);
    vi::change_image(p00);
    click("photo_main");
    EXPECT_TRUE(dialogs_->launched.empty());
}

TEST_F(PhotoViewer, AnAdjacencyHandlerDecidesTheMainPhotoOnly) {
    folder_.photo("n01", T::red);
    const std::string p00 = folder_.photo("p00", T::green);
    const std::string chosen = folder_.photo("p05", T::yellow);
    std::vector<int> asked;
    // Going forward it names an existing photo, going back a file that is not there. It records
    // each direction, which shows that it was asked for both.
    build([&](int direction) {
        asked.push_back(direction);
        return direction > 0 ? chosen : std::string((folder_.cache() / "none.jpeg").string());
    });
    vi::change_image(p00);
    spin_event(wxEVT_SPIN_DOWN);
    // Only the main slot follows the handler to p05. The small slots stay around p00: n01 before
    // it and, as there is no p01, the placeholder after it.
    EXPECT_EQ(settles_on({T::yellow, T::red, T::green, T::placeholder}),
              (std::vector<T>{T::yellow, T::red, T::green, T::placeholder}));
    spin_event(wxEVT_SPIN_UP);  // the handler names no file: nothing changes
    ovu_test::pump_events();
    EXPECT_EQ(tint("photo_main"), T::yellow);
    EXPECT_EQ(asked, (std::vector<int>{1, -1}));
}

TEST_F(PhotoViewer, WorkerThreadCallsAreShownByTheGuiThread) {
    const std::string p00 = folder_.photo("p00", T::green);
    build();
    // The GUI thread is blocked in join here, so change_image must not wait for it from a worker;
    // both threads would hang. The change is queued and shows once events are pumped.
    std::thread([&] { vi::change_image(p00, vi::OffsetMap{{0, 4.0}}); }).join();
    EXPECT_EQ(tint("photo_main"), T::placeholder);  // not yet: the GUI thread shows it
    ovu_test::pump_events();
    EXPECT_EQ(tint("photo_main"), T::green);
    EXPECT_EQ(label("photo_label_main"), "0: 4.0m");

    std::thread([] { vi::set_placeholders(); }).join();
    ovu_test::pump_events();
    EXPECT_EQ(tint("photo_main"), T::placeholder);

    // A call that arrives after the viewer is gone does nothing.
    frame_->Destroy();
    frame_ = nullptr;
    ovu_test::pump_events();
    // The path is valid and the photo exists, so only the missing window can stop this call. It
    // must neither crash here nor when the queue is worked off.
    std::thread([&] { vi::change_image(p00); }).join();
    ovu_test::pump_events();
}

TEST_F(PhotoViewer, APhotoThatCannotBeDecodedIsAnError) {
    const fs::path bad = folder_.cache() / "2026-12-17T10-00-00_1_p00.jpeg";
    ovu_test::write_file(bad, "not a picture");
    build();
    EXPECT_THROW(vi::change_image(bad.string()), std::runtime_error);
}

// A photo of more pixels than the viewer decodes is measured and refused; its file stays as it
// is.
TEST_F(PhotoViewer, APhotoOfTooManyPixelsIsRefusedUnread) {
    const fs::path p00 = folder_.cache() / "2026-12-17T10-00-00_1_p00.jpeg";
    // 16000 * 16000 is 256 million pixels, well above the 50 million that within_pixel_bound
    // accepts.
    const std::string huge = ovu_test::FakeService::photo_of_size(16000, 16000);
    ovu_test::write_file(p00, huge);
    folder_.photo("p01", T::blue);
    build();
    EXPECT_THROW(vi::change_image(p00.string()), std::runtime_error);
    EXPECT_EQ(tint("photo_main"), T::placeholder);
    // The bound also holds when a single slot is filled directly, not only for a change of the
    // whole viewer.
    EXPECT_THROW(vi::resize_image("photo_2", p00.string(), true), std::runtime_error);
    EXPECT_EQ(tint("photo_2"), T::placeholder);
    EXPECT_EQ(ovu_test::read_file(p00), huge);

    // Prepared off the GUI thread, it is refused the same way.
    std::shared_ptr<const vi::PreparedPhotos> prepared;
    // An exception leaving a std::thread would end the program, so prepare_photos has to return
    // normally here. The refusal comes out later as an exception from change_image, on the thread
    // that can handle it.
    std::thread([&] { prepared = vi::prepare_photos(p00.string()); }).join();
    EXPECT_THROW(vi::change_image(p00.string(), std::nullopt, prepared), std::runtime_error);
    EXPECT_EQ(tint("photo_main"), T::placeholder);
}

// Photos prepared off the GUI thread show as those it reads itself, without the GUI thread
// reading the files again.
TEST_F(PhotoViewer, PhotosPreparedOffTheGuiThreadShowWithoutBeingReadAgain) {
    const std::string n01 = folder_.photo("n01", T::red);
    const std::string p00 = folder_.photo("p00", T::green, 1920, 1080);
    const std::string p01 = folder_.photo("p01", T::blue, 960, 1280);
    build();
    std::shared_ptr<const vi::PreparedPhotos> prepared;
    std::thread([&] { prepared = vi::prepare_photos(p00); }).join();
    // From here on the files cannot be decoded, so the next change succeeds only if it uses the
    // prepared photos alone. The call without them at the end must throw for the same reason.
    for (const auto& file : {n01, p00, p01}) ovu_test::write_file(file, "not a picture");
    vi::change_image(p00, vi::OffsetMap{{-1, -2.5}, {0, 0.0}, {1, 3.75}}, prepared);
    EXPECT_EQ(tints(), (std::vector<T>{T::green, T::red, T::green, T::blue}));
    EXPECT_EQ(shown_size("photo_main"), wxSize(756, 425));
    EXPECT_EQ(shown_size("photo_1"), wxSize(252, 141));
    EXPECT_EQ(shown_size("photo_2"), wxSize(252, 189));
    EXPECT_EQ(labels(), (std::vector<std::string>{"0: 0.0m", "-1: -2.5m", "0: 0.0m", "1: 3.75m"}));
    // Prepared photos serve the change they were made for only: the files are read again.
    EXPECT_THROW(vi::change_image(p00), std::runtime_error);
}

TEST_F(PhotoViewer, WithoutItsPlaceholderTheViewerStillBuildsAndClears) {
    fs::remove(folder_.path() / "vehicle_photos" / "res" / "no_image.png");
    // SetUp has already loaded the placeholder, so the settings are loaded again for the viewer to
    // notice that the file is gone.
    vi::load(folder_.path(), 1080);
    build();
    const std::string placeholder =
        (folder_.path() / "vehicle_photos" / "res" / "no_image.png").string();
    // One message for each of the four slots.
    EXPECT_EQ(log_->count(logging::CRITICAL,
                          "Failed to load default image. Make sure your default image is at " +
                              placeholder + " or set the placeholder parameter in init."),
              4);
    // The slots still exist and can be found by name, but they are in no sizer and hold no bitmap,
    // and the main label was not created. The spin button is laid out as usual.
    for (const char* name : {"photo_main", "photo_0", "photo_1", "photo_2"}) {
        EXPECT_EQ(photo(name).GetContainingSizer(), nullptr) << name;
        EXPECT_FALSE(photo(name).GetBitmap().IsOk()) << name;
    }
    EXPECT_EQ(find_window_by_name(panel_, "photo_label_main"), nullptr);
    EXPECT_NE(spin().GetContainingSizer(), nullptr);

    const std::string p00 = folder_.photo("p00", T::green);
    vi::change_image(p00, vi::OffsetMap{{0, 1.0}});  // labels are missing: nothing to write
    EXPECT_EQ(tint("photo_main"), T::green);
    vi::set_placeholders();
    EXPECT_EQ(shown_size("photo_main"), wxSize(756, 567));
}

TEST_F(PhotoViewer, DeprecatedInitRenamesWindowsBuiltAfterIt) {
    vi::init("photos", "photos.log", "log", "%(message)s", "big", "small_", "big_label",
             "small_label_");
    build();
    // The names are shared by all viewers, so leaving them changed would break later tests. The
    // window already built keeps the names it got, which the lookups below rely on. This second
    // call is also why two warnings are expected.
    vi::init("photos", "photos.log");  // back to the usual names for the other tests
    EXPECT_NE(find_window_by_name(panel_, "big"), nullptr);
    EXPECT_NE(find_window_by_name(panel_, "small_2"), nullptr);
    EXPECT_NE(find_window_by_name(panel_, "small_label_2"), nullptr);
    EXPECT_EQ(find_window_by_name(panel_, "photo_main"), nullptr);
    EXPECT_EQ(log_->count(logging::WARNING,
                          "init is deprecated: Logging related parameters are ignored, as logging "
                          "is now done to logging's root logger."),
              2);
}

// A real click through the display: on GTK a native bitmap window would never see it.
TEST_F(PhotoViewer, RealClickOnTheLowerPhotoSteps) {
    const std::string p00 = folder_.photo("p00", T::green);
    folder_.photo("p01", T::blue);
    build();
    vi::change_image(p00);
    // The simulated mouse hits whatever window lies on top at that point, so the frame has to be
    // in front before the click.
    frame_->Raise();
    ovu_test::pump_events(20);
    wxUIActionSimulator sim;
    const wxRect rect = photo("photo_2").GetScreenRect();
    sim.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
    ovu_test::pump_events(20);
    sim.MouseClick();
    // The click arrives through the event loop and the step then reads its photos on another
    // thread, so the result is polled for a limited time.
    for (int i = 0; i < 50 && tint("photo_main") != T::blue; ++i) {
        ovu_test::pump_events();
        wxMilliSleep(20);
    }
    EXPECT_EQ(tint("photo_main"), T::blue);
}

// Saves what the viewer looks like, to be looked at: yellow labels over the photos.
TEST_F(PhotoViewer, Screenshot) {
    folder_.photo("n01", T::red);
    const std::string p00 = folder_.photo("p00", T::green, 1920, 1080);
    folder_.photo("p01", T::blue);
    build();
    vi::change_image(p00, vi::OffsetMap{{-1, -2.5}, {0, 0.0}, {1, 3.75}});
    panel_->Layout();
    frame_->Raise();
    ovu_test::pump_events(20);
    // The picture is copied from the screen itself, so the display needs time to draw the raised
    // window first.
    wxMilliSleep(200);
    ovu_test::pump_events(20);

    const wxRect rect = panel_->GetScreenRect();
    wxBitmap shot(rect.GetSize());
    {
        // The inner scope ends the memory DC before the bitmap is saved or converted, since a
        // bitmap should not be used elsewhere while it is selected into a DC.
        wxScreenDC screen;
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, rect.GetWidth(), rect.GetHeight(), &screen, rect.GetX(), rect.GetY());
    }
    const fs::path out = ovu_test::build_dir() / "test_output" / "photo_viewer.png";
    fs::create_directories(out.parent_path());
    ASSERT_TRUE(shot.SaveFile(out.string(), wxBITMAP_TYPE_PNG));

    // The main photo's label sits on a yellow background over the photo.
    const wxImage image = shot.ConvertToImage();
    // Both positions are in screen coordinates; their difference is the label's corner within the
    // shot, which starts at the panel's corner. One more pixel each way moves off the edge into
    // the background.
    const wxPoint at = find_window_by_name(panel_, "photo_label_main")->GetScreenPosition() -
                       rect.GetPosition() + wxPoint(1, 1);
    EXPECT_EQ(
        wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y)),
        *wxYELLOW);
}

}  // namespace
