// What one outsized value costs the window while it is shown, measured as the longest gap of a
// 10 ms timer on the GUI thread (how long a click would wait):
// - photos: a best photo whose header claims 16000 x 16000 and 24000 x 24000 pixels, fetched
//   from the fake service and shown, then shown again from the picture cache;
// - texts: a vehicle whose licence plate holds 4 MB and one whose plate holds 15 MB, streamed
//   into the shown vehicle list, and a statistics report with a value of 1 MB.
// Also prints the growth of the process's peak resident memory over each case.
#include <sys/resource.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/tglbtn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bench_cases.h"
#include "bench_window.h"
#include "fakes/fake_service.h"
#include "helpers/consts.h"
#include "helpers/thread_registry.h"
#include "ovu/vehicle_list.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "support/test_paths.h"
#include "timer_gaps.h"
#include "vehicle_photos/vehicle_image.h"
#include "vorpel_helpers/log.h"

namespace {

using ovu_bench::pump;
using ovu_bench::SilentDialogs;

namespace consts = helpers::consts;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Fake = ovu_test::FakeService;
const char TS1[] = "2024-05-06-07-08-09-123456";
const char TS2[] = "2024-05-06-07-08-10-500000";

// Counts the main log's lines that begin with a text.
class LineCounter : public vorpel_helpers::log::Handler {
  public:
    explicit LineCounter(std::string start) : start_(std::move(start)) {}
    int count() const { return count_; }

  protected:
    void emit(const std::string&, const vorpel_helpers::log::Record& record) override {
        if (record.message.starts_with(start_)) ++count_;
    }

  private:
    std::string start_;
    std::atomic<int> count_{0};
};

double peak_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Starts `start`, pumps until `done` and for 1 s after; prints the longest timer gap.
void measure(const std::string& what, const std::function<void()>& start,
             const std::function<bool()>& done) {
    const double peak_before = peak_mb();
    ovu_bench::TimerGaps gaps;
    gaps.start();
    const auto started = Clock::now();
    start();
    while (!done() && Clock::now() - started < std::chrono::minutes(2)) pump();
    const auto end = Clock::now();
    while (Clock::now() - end < std::chrono::seconds(1)) pump();
    gaps.stop();
    std::printf(
        "%s: done after %.2f s, longest gap of the 10 ms timer %.1f ms, peak RSS +%.0f MB%s\n",
        what.c_str(), std::chrono::duration<double>(end - started).count(),
        ovu_bench::TimerGaps::ms(gaps.longest()), peak_mb() - peak_before,
        done() ? "" : " (NOT FINISHED)");
}

// A main window on the fake service, shown, on a program folder of its own.
struct Client {
    ovu_test::TempDir folder;
    Fake fake;
    ovu::ZelvoOv* window = nullptr;

    Client() {
        std::filesystem::create_directory_symlink(ovu_test::build_dir() / "res", folder / "res");
        std::filesystem::create_directory_symlink(ovu_test::build_dir() / "vehicle_photos",
                                                  folder / "vehicle_photos");
        consts::init(folder.path());
        vehicle_photos::vehicle_image::load(folder.path());
        shared_ui::set_dialogs(std::make_unique<SilentDialogs>());
        window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV bench", consts::APP_WINDOW_NAME);
        window->shared->update_status([&](ovu::StatusDict& status) {
            status.ip = "127.0.0.1";
            status.communication = fake.port_text();
            status.output = fake.port_text(Fake::Port::output);
            status.pictures = fake.port_text(Fake::Port::pictures);
            status.story = "1";
        });
        window->shared->picture_pause = std::chrono::milliseconds(20);
        window->shared->link_times.timeout = std::chrono::seconds(30);
        window->Show();
        for (int i = 0; i < 20; ++i) pump();
    }
    ~Client() {
        window->Close(true);
        for (int i = 0; i < 20; ++i) pump();
        helpers::thread_registry::registry().join_all(std::chrono::seconds(10));
        shared_ui::set_dialogs(nullptr);
    }
    ovu::VehicleList& list() {
        return shared_ui::require_window<ovu::VehicleList>(window, consts::LIST_CTRL);
    }
    void press_monitor() { ovu_bench::press_monitor(window); }
};

const std::string WIM =
    "<v>10</v><gvw>12</gvw><axconfig>C2</axconfig><acws><w>60</w><w>60</w></acws>"
    "<ads><d>3.5</d></ads>";

void photo_case(int side) {
    Client client;
    const std::string huge = Fake::photo_of_size(side, side);
    client.fake.set_picture_replier([huge](const std::string& request) {
        if (request.find(TS1) != std::string::npos) return Fake::default_picture_reply(request);
        return "<reply><status>OK</status><pictures><picture index=\"0\">" +
               ovu_test::encode_base64(huge) + "</picture></pictures></reply>";
    });
    client.fake.set_output_script({{Fake::vehicle_document(TS1, "1", "S1", WIM), 200ms},
                                   {Fake::vehicle_document(TS2, "1", "S1", WIM), 0ms}});
    auto shown = std::make_shared<LineCounter>("Receiving image ");
    auto& root = vorpel_helpers::log::get_logger();
    root.add_handler(shown);
    const std::string name = std::to_string(side) + " x " + std::to_string(side);
    measure(
        "photo of " + name + " fetched and shown", [&] { client.press_monitor(); },
        [&] { return shown->count() >= 1; });
    // Another vehicle, then this one again from the picture cache.
    client.list().select(1);
    const auto away = Clock::now();
    while (Clock::now() - away < std::chrono::seconds(2)) pump();
    measure(
        "photo of " + name + " shown again from the cache", [&] { client.list().select(0); },
        [&] { return shown->count() >= 2; });
    root.remove_handler(shown);
}

void text_case() {
    Client client;
    auto document = [](const char* ts, std::size_t plate) {
        return "<zld v=\"1\"><site><name>S1</name><vehicles><vehicle><wim><ts>" + std::string(ts) +
               "</ts><lane>1</lane>" + WIM + "</wim><anpr><lp>" + std::string(plate, 'P') +
               "</lp></anpr></vehicle></vehicles></site></zld>";
    };
    client.fake.set_listening(Fake::Port::pictures, false);
    client.fake.set_output_script(
        {{document(TS1, 4u << 20), 3000ms}, {document(TS2, 15u << 20), 0ms}});
    measure(
        "vehicle with a licence plate of 4 MB in the list", [&] { client.press_monitor(); },
        [&] { return client.list().GetItemCount() >= 1; });
    measure(
        "vehicle with a licence plate of 15 MB in the list", [] {},
        [&] { return client.list().GetItemCount() >= 2; });

    client.fake.set_statistics("<zlvstat><big>" + std::string(1u << 20, 'v') +
                               "</big><small>1</small></zlvstat>");
    auto& pages = shared_ui::require_window<wxNotebook>(client.window, consts::NOTEBOOK_MAIN);
    pages.SetSelection(2);
    for (int i = 0; i < 20; ++i) pump();
    auto& table = shared_ui::require_window<wxListCtrl>(client.window, consts::LIST_CTRL_ZLVSTAT);
    measure(
        "statistics value of 1 MB in the table",
        [&] {
            wxCommandEvent click(wxEVT_BUTTON, client.window->zlvstat_button->GetId());
            click.SetEventObject(client.window->zlvstat_button);
            client.window->zlvstat_button->ProcessWindowEvent(click);
        },
        [&] { return !client.window->shared->zlvstat_job && table.GetItemCount() == 2; });
}

const ovu_bench::Register photo_case_16000("oversized photo: 16000 x 16000",
                                           [] { photo_case(16000); });
const ovu_bench::Register photo_case_24000("oversized photo: 24000 x 24000",
                                           [] { photo_case(24000); });
const ovu_bench::Register text_case_all(
    "huge texts: licence plates of 4 and 15 MB, statistics "
    "value of 1 MB",
    text_case);

}  // namespace
