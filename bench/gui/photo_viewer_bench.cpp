// What large photos cost the window while the user looks through them, with the whole client on
// the fake service and every photo in the picture cache:
// - steps: stepping through the stories of a vehicle of 7000 x 7000 photos (49 megapixels, under
//   the viewer's bound); per step, the longest gap of a 10 ms timer on the GUI thread (how long
//   a click would wait) and the time until the step's photos are shown;
// - selection: the client on two CPUs, the selection moving one row every 40 ms (a held arrow key
//   repeats 25 times a second) for 20 s over 12 vehicles of 12 MP photos (4000 x 3000); the peak
//   resident memory and thread count, the longest timer gap, and how long photo work goes on
//   after the keys stop.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/generic/statbmpg.h>
#include <wx/image.h>
#include <wx/spinbutt.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_cases.h"
#include "bench_window.h"
#include "fakes/fake_service.h"
#include "helpers/communication_pictures.h"
#include "helpers/consts.h"
#include "helpers/thread_registry.h"
#include "ovu/vehicle_list.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "support/test_paths.h"
#include "timer_gaps.h"
#include "vehicle_photos/vehicle_image.h"

namespace {

using ovu_bench::pump;
using ovu_bench::rss_mb;
using ovu_bench::SilentDialogs;

namespace consts = helpers::consts;
namespace fs = std::filesystem;
namespace vi = vehicle_photos::vehicle_image;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Fake = ovu_test::FakeService;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The highest resident memory since the last reset_peak(), from the kernel's own mark.
double peak_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

int thread_count() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// Samples the thread count every 5 ms on a thread of its own (not counted), so a busy GUI
// thread misses no peak.
class ThreadPeak {
  public:
    ThreadPeak()
        : sampler_([this] {
              while (!stop_) {
                  peak_ = std::max(peak_.load(), thread_count() - 1);
                  std::this_thread::sleep_for(5ms);
              }
          }) {}
    ~ThreadPeak() {
        stop_ = true;
        sampler_.join();
    }
    ThreadPeak(const ThreadPeak&) = delete;
    ThreadPeak& operator=(const ThreadPeak&) = delete;
    int peak() const { return peak_; }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<int> peak_{0};
    std::thread sampler_;
};

void pump_for(std::chrono::milliseconds period) {
    const auto start = Clock::now();
    while (Clock::now() - start < period) pump();
}

// Threads doing photo work: picture threads and whatever prepares photos.
int photo_threads() {
    int n = 0;
    for (const auto& name : helpers::thread_registry::registry().running())
        n += name.starts_with("get_picture_") || name.find("photo") != std::string::npos;
    return n;
}

enum class Tint { red, green, blue, yellow, other };

wxColour colour_of(Tint tint) {
    switch (tint) {
        case Tint::red:
            return {220, 0, 0};
        case Tint::green:
            return {0, 220, 0};
        case Tint::blue:
            return {0, 0, 220};
        default:
            return {220, 220, 0};
    }
}

// A JPEG photo of `w` x `h` in one tint with a fine texture, so it decodes as a photo does
// rather than as a flat picture.
void write_photo(const fs::path& file, int w, int h, Tint tint) {
    wxImage image(w, h, false);
    unsigned char* data = image.GetData();
    const wxColour c = colour_of(tint);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto texture = static_cast<unsigned char>(((x * 7) ^ (y * 13)) & 31);
            unsigned char* p = data + (static_cast<std::size_t>(y) * w + x) * 3;
            p[0] = static_cast<unsigned char>(c.Red() + texture);
            p[1] = static_cast<unsigned char>(c.Green() + texture);
            p[2] = static_cast<unsigned char>(c.Blue() + texture);
        }
    }
    fs::create_directories(file.parent_path());
    if (!image.SaveFile(file.string(), wxBITMAP_TYPE_JPEG))
        throw std::runtime_error("Cannot write " + file.string());
}

const std::string WIM =
    "<v>10</v><gvw>12</gvw><axconfig>C2</axconfig><acws><w>60</w><w>60</w></acws>"
    "<ads><d>3.5</d></ads>";

std::string ts_of(int n) {
    char text[64];
    std::snprintf(text, sizeof text, "2024-05-06-07-%02d-%02d-123456", n / 60, n % 60);
    return text;
}

// The cache file of a vehicle's story photo.
fs::path cache_file(const fs::path& folder, const std::string& ts, const std::string& story) {
    const auto base = helpers::communication::image_path_without_story("S1", ts, "1");
    return folder / (*base + "_" + story + ".jpeg");
}

// A main window on the fake service, shown, on a program folder of its own.
struct Client {
    ovu_test::TempDir folder;
    Fake fake;
    ovu::ZelvoOv* window = nullptr;

    Client() {
        fs::create_directory_symlink(ovu_test::build_dir() / "res", folder / "res");
        fs::create_directory_symlink(ovu_test::build_dir() / "vehicle_photos",
                                     folder / "vehicle_photos");
        consts::init(folder.path());
        vi::load(folder.path());
        shared_ui::set_dialogs(std::make_unique<SilentDialogs>());
        fake.set_listening(Fake::Port::pictures, false);  // every photo is in the cache
    }
    void open() {
        window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV bench", consts::APP_WINDOW_NAME);
        window->shared->update_status([&](ovu::StatusDict& status) {
            status.ip = "127.0.0.1";
            status.communication = fake.port_text();
            status.output = fake.port_text(Fake::Port::output);
            status.pictures = fake.port_text(Fake::Port::pictures);
        });
        window->shared->link_times.timeout = 30s;
        window->Show();
        for (int i = 0; i < 20; ++i) pump();
    }
    ~Client() {
        if (window != nullptr) window->Close(true);
        for (int i = 0; i < 20; ++i) pump();
        helpers::thread_registry::registry().join_all(std::chrono::seconds(60));
        shared_ui::set_dialogs(nullptr);
    }
    ovu::VehicleList& list() {
        return shared_ui::require_window<ovu::VehicleList>(window, consts::LIST_CTRL);
    }
    void press_monitor() { ovu_bench::press_monitor(window); }
    // The tint of the middle of the main photo as shown.
    Tint main_tint() {
        auto* photo = dynamic_cast<wxGenericStaticBitmap*>(
            shared_ui::find_window_by_name(window, vi::IMAGE_MAIN));
        if (photo == nullptr || !photo->GetBitmap().IsOk()) return Tint::other;
        const wxImage image = photo->GetBitmap().ConvertToImage();
        const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
        const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
        if (r > 150 && g > 150 && b < 100) return Tint::yellow;
        if (r > 150 && g < 100 && b < 100) return Tint::red;
        if (g > 150 && r < 100 && b < 100) return Tint::green;
        if (b > 150 && r < 100 && g < 100) return Tint::blue;
        return Tint::other;
    }
    void spin(wxEventType type) {
        auto* pane = shared_ui::find_window_by_name(window, consts::PANE_MONITOR_PHOTO);
        for (wxWindow* child : pane->GetChildren()) {
            if (auto* button = dynamic_cast<wxSpinButton*>(child)) {
                wxSpinEvent event(type, button->GetId());
                event.SetEventObject(button);
                button->ProcessWindowEvent(event);
                return;
            }
        }
        throw std::runtime_error("The photo viewer has no spin button.");
    }
};

void steps_case() {
    Client client;
    const std::string ts = ts_of(0);
    const std::pair<const char*, Tint> stories[] = {
        {"n01", Tint::red}, {"p00", Tint::green}, {"p01", Tint::blue}, {"p02", Tint::yellow}};
    const auto made = Clock::now();
    for (const auto& [story, tint] : stories)
        write_photo(cache_file(client.folder.path(), ts, story), 7000, 7000, tint);
    std::printf("four photos of 7000 x 7000 written in %.1f s\n", seconds_since(made));
    client.open();
    client.fake.set_output_script({{Fake::vehicle_document(ts, "1", "S1", WIM), 0ms}});
    client.press_monitor();
    const auto start = Clock::now();
    while (client.main_tint() != Tint::green && Clock::now() - start < 1min) pump();
    std::printf("vehicle shown after %.1f s\n", seconds_since(start));
    pump_for(1s);

    const std::pair<wxEventType, Tint> steps[] = {{wxEVT_SPIN_DOWN, Tint::blue},
                                                  {wxEVT_SPIN_DOWN, Tint::yellow},
                                                  {wxEVT_SPIN_UP, Tint::blue},
                                                  {wxEVT_SPIN_UP, Tint::green},
                                                  {wxEVT_SPIN_UP, Tint::red}};
    double longest = 0;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const double rss_before = rss_mb();
        reset_peak();
        ovu_bench::TimerGaps gaps;
        gaps.start();
        const auto stepped = Clock::now();
        client.spin(steps[i].first);
        while (client.main_tint() != steps[i].second && Clock::now() - stepped < 1min) pump();
        const double shown_after = seconds_since(stepped);
        pump_for(300ms);
        gaps.stop();
        const double gap = ovu_bench::TimerGaps::ms(gaps.longest());
        longest = std::max(longest, gap);
        std::printf(
            "step %zu (%s): shown after %.2f s, longest gap of the 10 ms timer %.0f ms, "
            "RSS %.0f MB, highest %.0f MB%s\n",
            i + 1, steps[i].first == wxEVT_SPIN_DOWN ? "next" : "previous", shown_after, gap,
            rss_before, peak_mb(), client.main_tint() == steps[i].second ? "" : " (NOT SHOWN)");
    }
    std::printf("steps through 49 MP photos: longest gap of the 10 ms timer %.0f ms\n", longest);
}

// Every thread of the process on CPUs 0 and 1, as `taskset -c 0,1` would start it; threads
// started later inherit it.
void two_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    CPU_SET(1, &set);
    for (const auto& entry : fs::directory_iterator("/proc/self/task"))
        sched_setaffinity(std::stoi(entry.path().filename().string()), sizeof set, &set);
}

void selection_case() {
    constexpr int VEHICLES = 12;
    two_cpus();
    Client client;
    const fs::path models = client.folder.path() / "models";
    const std::pair<const char*, Tint> stories[] = {
        {"n01", Tint::red}, {"p00", Tint::green}, {"p01", Tint::blue}};
    const auto made = Clock::now();
    for (const auto& [story, tint] : stories)
        write_photo(models / (std::string(story) + ".jpeg"), 4000, 3000, tint);
    std::vector<Fake::StreamStep> documents;
    for (int n = 0; n < VEHICLES; ++n) {
        const std::string ts = ts_of(n);
        for (const auto& [story, tint] : stories) {
            const fs::path file = cache_file(client.folder.path(), ts, story);
            fs::create_directories(file.parent_path());
            fs::copy_file(models / (std::string(story) + ".jpeg"), file);
        }
        documents.push_back({Fake::vehicle_document(ts, "1", "S1", WIM), 0ms});
    }
    std::printf("%d vehicles of three 4000 x 3000 photos written in %.1f s\n", VEHICLES,
                seconds_since(made));
    client.open();
    client.fake.set_output_script(documents);
    client.press_monitor();
    auto start = Clock::now();
    while ((client.list().rows() < VEHICLES || photo_threads() > 0) && Clock::now() - start < 2min)
        pump();
    pump_for(1s);
    std::printf("%ld vehicles listed, their photos shown, after %.1f s\n", client.list().rows(),
                seconds_since(start));

    const double rss_before = rss_mb();
    const int threads_before = thread_count();
    reset_peak();
    const ThreadPeak threads;
    ovu_bench::TimerGaps gaps;
    gaps.start();
    long row = client.list().selected_row();
    int direction = 1;
    int selections = 0;
    start = Clock::now();
    auto next_key = start;
    while (Clock::now() - start < 20s) {
        // A key repeat that fell due while the window was busy waits in the queue; the queued
        // ones are taken one per turn of the event loop, as key events are.
        if (next_key <= Clock::now()) {
            if (row + direction < 0 || row + direction >= VEHICLES) direction = -direction;
            row += direction;
            client.list().select(row);
            ++selections;
            next_key += 40ms;
        }
        pump();
    }
    const auto keys_stopped = Clock::now();
    const double longest_while_keys = ovu_bench::TimerGaps::ms(gaps.longest());
    const std::string last_ts = client.window->get_value_from_lctrl("wim-ts", row).value_or("?");
    auto last_shown = [&] {
        return vi::current_image && vi::current_image->find(last_ts) != std::string::npos;
    };
    while ((photo_threads() > 0 || !last_shown()) && Clock::now() - keys_stopped < 3min) {
        pump();
    }
    const double settle = seconds_since(keys_stopped);
    gaps.stop();
    std::printf(
        "arrow key 20 s over %d vehicles of 12 MP photos on 2 CPUs: %d selections; RSS %.0f MB "
        "before, peak %.0f MB; threads %d before, peak %d; longest gap of the 10 ms timer %.0f ms "
        "(%.0f ms while the keys ran); photo work went on %.1f s after the keys stopped; the last "
        "selected vehicle %s\n",
        VEHICLES, selections, rss_before, peak_mb(), threads_before, threads.peak(),
        ovu_bench::TimerGaps::ms(gaps.longest()), longest_while_keys, settle,
        last_shown() ? "shown" : "NOT SHOWN");
}

const ovu_bench::Register steps("photo steps: stories of 49 MP photos", steps_case);
const ovu_bench::Register selection("photo selection: arrow key over 12 vehicles of 12 MP photos",
                                    selection_case);

}  // namespace
