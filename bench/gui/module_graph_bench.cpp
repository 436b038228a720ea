// The module graph of a large configuration: draw_modules plus one paint into a bitmap.
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/notebook.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "bench_cases.h"
#include "helpers/consts.h"
#include "ovu/module_test_pages.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/shape_canvas.h"
#include "support/test_paths.h"

namespace {

namespace consts = helpers::consts;

// Builds a window with a generated set of linked module pages and times how long its canvas takes
// to lay out and paint them. Page names come from a level table, links are first collected by
// name, and they are copied into the notebook's pages once those exist. Each run uses its own
// temporary folder and window, so the cyclic variant starts from nothing the plain one left
// behind.
class SilentDialogs : public shared_ui::Dialogs {
  public:
    // Answers at once, so a message box raised during a run cannot wait for a click.
    int message_box(const wxString&, const wxString&, long, wxWindow*) override { return wxOK; }
};

// Page names by level: six levels of 10, 18, 18, 18, 18 and 18 pages.
std::vector<std::vector<std::string>> level_names() {
    // The sizes add up to 100; the loop bound below must match the number of entries.
    const int sizes[] = {10, 18, 18, 18, 18, 18};
    std::vector<std::vector<std::string>> levels;
    for (int level = 0; level < 6; ++level) {
        levels.emplace_back();
        for (int i = 0; i < sizes[level]; ++i)
            levels.back().push_back("m" + std::to_string(level) + "_" + std::to_string(i));
    }
    return levels;
}

// Adds 100 pages with about 150 links, listed from the bottom level up so the level sweeps have
// work to do. With `cycle`, two pages of the last level name only each other.
void add_pages(ovu::ZelvoOv& window, bool cycle) {
    static const char* kinds[] = {"rcv", "cam", "aggr", "pic", "out", "cus"};
    const auto levels = level_names();
    std::map<std::string, std::set<std::string>> links;
    int count = 0;
    for (std::size_t level = 1; level < levels.size(); ++level) {
        const auto& above = levels[level - 1];
        for (std::size_t j = 0; j < levels[level].size(); ++j) {
            const auto& name = levels[level][j];
            // For level 2, j = 12, the page m2_12 is linked from m1_12, from m1_15 as j is even,
            // and from m0_7 (17 % 10) as j is divisible by 3. In total that makes 5 * 27 + 4 * 6 =
            // 159 links.
            links[above[j % above.size()]].insert(name);
            ++count;
            if (j % 2 == 0) {
                links[above[(j + 3) % above.size()]].insert(name);
                ++count;
            }
            if (level >= 2 && j % 3 == 0) {
                links[levels[level - 2][(j + 5) % levels[level - 2].size()]].insert(name);
                ++count;
            }
        }
    }
    if (cycle) {
        const auto& last = levels.back();
        const std::string a = last[last.size() - 1], b = last[last.size() - 2];
        // Every link into the two pages must go before they are joined, or a page above would
        // still lead into the cycle.
        for (auto& [from, targets] : links) {
            targets.erase(a);
            targets.erase(b);
        }
        links[a] = {b};
        links[b] = {a};
    }
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        for (const auto& name : *level) {
            window.add_module(kinds[std::hash<std::string>{}(name) % 6], name);
        }
    }
    auto& book = shared_ui::require_window<wxNotebook>(&window, consts::X_MODULES);
    for (std::size_t i = 0; i < book.GetPageCount(); ++i) {
        auto* page = dynamic_cast<modules::base::Base*>(book.GetPage(i));
        // The lookup goes by window name; a page without outgoing links gets an empty set.
        page->downstream_modules = links[std::string(page->GetName().utf8_str())];
    }
    std::printf("  %zu pages, %d links%s\n", book.GetPageCount(), count,
                cycle ? " (a cycle no source reaches)" : "");
}

void run(bool cycle) {
    ovu_test::TempDir folder;
    std::filesystem::create_directory_symlink(ovu_test::build_dir() / "res", folder / "res");
    consts::init(folder.path());
    shared_ui::set_dialogs(std::make_unique<SilentDialogs>());
    auto* window = new ovu::ZelvoOv(nullptr, "bench", consts::APP_WINDOW_NAME);
    ovu_test::register_test_pages(window->registry);
    add_pages(*window, cycle);
    auto& canvas =
        shared_ui::require_window<shared_ui::shape_canvas::ShapeCanvas>(window, consts::CANVAS);
    // The window is never shown here, so the canvas gets its size by hand, equal to the bitmap's.
    canvas.SetSize(700, 300);
    wxBitmap bitmap(700, 300);
    const double ms = ovu_bench::median_ms(20, [&] {
        window->draw_modules();
        // The DC lives for one pass only, which frees the bitmap for the next pass to select.
        wxMemoryDC dc(bitmap);
        canvas.Paint(dc);
    });
    std::printf("  draw_modules + paint 700 x 300: median of 20 runs %.2f ms (target < 50 ms)\n",
                ms);
    // These medians come from separate passes, so they need not add up to the combined figure.
    const double draw_ms = ovu_bench::median_ms(20, [&] { window->draw_modules(); });
    const double paint_ms = ovu_bench::median_ms(20, [&] {
        wxMemoryDC dc(bitmap);
        canvas.Paint(dc);
    });
    std::printf("  of which draw_modules %.2f ms, paint %.2f ms\n", draw_ms, paint_ms);
    window->Destroy();
    // Destroy() on a top-level window defers the deletion to the event loop, so a few turns are
    // run here while the silent dialogs are still installed.
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
    shared_ui::set_dialogs(nullptr);
}

const ovu_bench::Register module_graph("module graph", [] {
    std::printf("module graph\n");
    run(false);
    run(true);
});

}  // namespace
