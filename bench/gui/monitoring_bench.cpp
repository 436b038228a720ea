// The whole client under a fast vehicle stream: the fake streams 100,000 vehicles as fast as the
// client takes them, the list follows the newest row, and halfway an older row is selected.
// Prints vehicles per second into the list, the longest gap of a 10 ms timer (how long the
// window was unresponsive) and the resident memory per 10,000 vehicles.
#include <unistd.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/tglbtn.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench_cases.h"
#include "bench_window.h"
#include "fakes/fake_service.h"
#include "helpers/consts.h"
#include "helpers/thread_registry.h"
#include "ovu/vehicle_list.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/find_window.h"
#include "support/test_paths.h"
#include "timer_gaps.h"

namespace {

using ovu_bench::pump;
using ovu_bench::rss_mb;

using Clock = std::chrono::steady_clock;
constexpr int VEHICLES = 100000;

std::string ts_of(std::size_t n) {
    char text[64];
    std::snprintf(text, sizeof text, "2024-05-06-%02zu-%02zu-%02zu-%06zu", n / 3600000 % 24,
                  n / 60000 % 60, n / 1000 % 60, n % 1000 * 1000);
    return text;
}

void run() {
    ovu_test::TempDir folder;
    std::filesystem::create_directory_symlink(ovu_test::build_dir() / "res", folder / "res");
    helpers::consts::init(folder.path());
    ovu_test::FakeService fake;
    fake.set_listening(ovu_test::FakeService::Port::pictures, false);
    fake.set_output_generator(
        [](std::size_t n) -> std::optional<std::string> {
            if (n >= VEHICLES) return std::nullopt;
            return ovu_test::FakeService::vehicle_document(
                ts_of(n), std::to_string(1 + n % 4), "S1",
                "<v>25.3</v><gvw>402.5</gvw><axconfig>H2S3</axconfig><acws><w>60.1</w>"
                "<w>100.4</w><w>80.0</w><w>80.0</w><w>82.0</w></acws><ads><d>3.5</d><d>6.1</d>"
                "<d>1.3</d><d>1.3</d></ads>");
        },
        std::chrono::milliseconds(0));

    auto* window = new ovu::ZelvoOv(nullptr, "ZeLVO-OV bench", helpers::consts::APP_WINDOW_NAME);
    window->shared->update_status([&](ovu::StatusDict& status) {
        status.ip = "127.0.0.1";
        status.output = fake.port_text(ovu_test::FakeService::Port::output);
        status.pictures = fake.port_text(ovu_test::FakeService::Port::pictures);
    });
    window->Show();
    auto& list = shared_ui::require_window<ovu::VehicleList>(window, helpers::consts::LIST_CTRL);
    auto& toggle = shared_ui::require_window<wxToggleButton>(window, helpers::consts::BTN_MONITOR);

    ovu_bench::TimerGaps gaps([&](ovu_bench::TimerGaps::Clock::duration gap) {
        if (gap > std::chrono::milliseconds(150))
            std::printf("timer gap: %.0f ms at %ld rows (selected %ld)\n",
                        ovu_bench::TimerGaps::ms(gap), list.rows(), list.selected_row());
    });
    const double rss_before = rss_mb();
    toggle.Enable();
    toggle.SetValue(true);
    wxCommandEvent press(wxEVT_TOGGLEBUTTON, toggle.GetId());
    press.SetEventObject(&toggle);
    toggle.ProcessWindowEvent(press);
    gaps.start();

    const auto started = Clock::now();
    long next_report = 10000;
    bool older_selected = false;
    while (list.rows() < VEHICLES && Clock::now() - started < std::chrono::minutes(5)) {
        const auto before = Clock::now();
        const long rows_before = list.rows();
        pump();
        const double took =
            std::chrono::duration<double, std::milli>(Clock::now() - before).count();
        if (took > 100)
            std::printf("slow pump: %.0f ms at %ld rows (selected %ld)\n", took, rows_before,
                        list.selected_row());
        if (!older_selected && list.rows() >= VEHICLES / 2) {
            list.select(10);
            older_selected = true;
        }
        // On a busy machine one pump can add tens of thousands of rows, so a figure is
        // labelled with the rows the list holds when it is measured, not with the step passed.
        if (list.rows() >= next_report) {
            std::printf("vehicles %6ld  RSS %.1f MB (+%.1f MB)\n", list.rows(), rss_mb(),
                        rss_mb() - rss_before);
            next_report = (list.rows() / 10000 + 1) * 10000;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    gaps.stop();
    std::printf("vehicles in list: %ld in %.2f s = %.0f vehicles/s\n", list.rows(), seconds,
                static_cast<double>(list.rows()) / seconds);
    std::printf("longest gap of the 10 ms timer: %.1f ms\n",
                ovu_bench::TimerGaps::ms(gaps.longest()));
    std::printf("RSS after: %.1f MB (before monitoring %.1f MB)\n", rss_mb(), rss_before);
    std::printf("selected row at the end: %ld (an older row was selected at %d)\n",
                list.selected_row(), VEHICLES / 2);
    window->Close(true);
    for (int i = 0; i < 20; ++i) pump();
    helpers::thread_registry::registry().join_all(std::chrono::seconds(10));
}

const ovu_bench::Register monitoring_case("monitoring: 100,000 vehicles streamed", run);

}  // namespace
