// The module log and the statistics report at their largest: the fake service answers a report
// of 333,000 entries (about 9 MB) and a module log of 20 MB while a 10 ms timer runs on the GUI
// thread. Prints, for each download, the time until the window shows it and the longest gap of
// the timer (how long the window was unresponsive).
#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "bench_cases.h"
#include "bench_window.h"
#include "fakes/fake_service.h"
#include "helpers/consts.h"
#include "helpers/thread_registry.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "support/test_paths.h"
#include "timer_gaps.h"

namespace {

using ovu_bench::pump;
using ovu_bench::SilentDialogs;

namespace consts = helpers::consts;
using Clock = std::chrono::steady_clock;
constexpr int ENTRIES = 333000;
constexpr std::size_t LOG_BYTES = 20u * 1000u * 1000u;

// Entries of single values and groups of two items, numbered so that document order and name
// order differ: about 27 bytes an entry.
std::string statistics_report() {
    std::string report = "<zlvstat>";
    for (int i = 0; i < ENTRIES; ++i) {
        const std::string name = "e" + std::to_string((i * 7919L) % ENTRIES);
        if (i % 10 == 0)
            report += "<" + name + "><a x=\"1\"/><b/></" + name + ">";
        else
            report += "<" + name + ">" + std::to_string(i) + "</" + name + ">";
    }
    return report + "</zlvstat>";
}

std::string module_log() {
    std::string log;
    log.reserve(LOG_BYTES + 200);
    for (long n = 0; log.size() < LOG_BYTES; ++n)
        log += "2024-05-06 12:" + std::to_string(n / 60 % 60) + ":" + std::to_string(n % 60) +
               ",123 INFO rcv1: vehicle " + std::to_string(n) +
               " weighed on lane 2, gross 402.5 kN, speed 25.3 km/h\n";
    return log;
}

// Pumps until `done` while the 10 ms timer runs; prints the time and the longest timer gap.
void measure(const char* what, const std::function<void()>& start,
             const std::function<bool()>& done) {
    ovu_bench::TimerGaps gaps;
    gaps.start();
    const auto started = Clock::now();
    start();
    while (!done() && Clock::now() - started < std::chrono::minutes(2)) pump();
    // The gap that ends with the window's last step counts too.
    const auto end = Clock::now();
    pump();
    const auto until_shown = std::max(gaps.longest(), gaps.open_gap());
    // The toolkit goes on laying out what it was given in steps of its own for a while.
    gaps.forget_longest();
    while (Clock::now() - end < std::chrono::seconds(3)) pump();
    gaps.stop();
    std::printf(
        "%s: shown after %.2f s, longest gap of the 10 ms timer: %.1f ms until shown, %.1f ms "
        "in the 3 s after%s\n",
        what, std::chrono::duration<double>(end - started).count(),
        ovu_bench::TimerGaps::ms(until_shown), ovu_bench::TimerGaps::ms(gaps.longest()),
        done() ? "" : " (NOT FINISHED)");
}

void run() {
    ovu_test::TempDir folder;
    std::filesystem::create_directory_symlink(ovu_test::build_dir() / "res", folder / "res");
    consts::init(folder.path());
    shared_ui::set_dialogs(std::make_unique<SilentDialogs>());
    ovu_test::FakeService fake;
    fake.set_statistics(statistics_report());
    const std::string log = module_log();
    fake.set_log("rcv1", log);

    auto* window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV bench", consts::APP_WINDOW_NAME);
    window->shared->update_status([&](ovu::StatusDict& status) {
        status.ip = "127.0.0.1";
        status.communication = fake.port_text();
    });
    window->shared->link_times.timeout = std::chrono::seconds(30);
    window->Show();
    for (int i = 0; i < 20; ++i) pump();

    // Each download is watched where the user starts it: the Status page, the Configurators page.
    auto& pages = shared_ui::require_window<wxNotebook>(window, consts::NOTEBOOK_MAIN);
    pages.SetSelection(2);
    for (int i = 0; i < 20; ++i) pump();
    auto& list = shared_ui::require_window<wxListCtrl>(window, consts::LIST_CTRL_ZLVSTAT);
    const int rows = ENTRIES + ENTRIES / 10;  // each tenth entry is a group of two items
    measure(
        "statistics report of 333,000 entries",
        [&] {
            wxCommandEvent click(wxEVT_BUTTON, window->zlvstat_button->GetId());
            click.SetEventObject(window->zlvstat_button);
            window->zlvstat_button->ProcessWindowEvent(click);
        },
        [&] { return !window->shared->zlvstat_job && list.GetItemCount() == rows; });

    auto& modules = shared_ui::require_window<wxNotebook>(window, consts::X_MODULES);
    modules.AddPage(new wxPanel(&modules, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "rcv1"),
                    "rcv1");
    pages.SetSelection(1);
    for (int i = 0; i < 20; ++i) pump();
    const long characters = static_cast<long>(log.size());  // the log is ASCII
    measure(
        "module log of 20 MB",
        [&] {
            wxCommandEvent click;
            window->on_download_log(click);
        },
        [&] {
            return !window->shared->log_job &&
                   window->text_ctrl_config->GetLastPosition() == characters;
        });

    window->Close(true);
    for (int i = 0; i < 20; ++i) pump();
    helpers::thread_registry::registry().join_all(std::chrono::seconds(10));
    shared_ui::set_dialogs(nullptr);
}

const ovu_bench::Register service_downloads_case(
    "service downloads: statistics of 333,000 entries and a 20 MB module log", run);

}  // namespace
