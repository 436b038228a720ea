// Loading a configuration as the user waits for it: the main window shown and realised, Menu >
// Load (or Download from the fake service) driven through the menu, progress window included,
// from the command's start until the screen holds the loaded pages and the graph. Form-5 sets of
// 20 modules (12 receive pages with three lane tabs each, 8 custom pages) and 100 modules (60 +
// 40), loaded after New and over a set of the same size. A second line gives the figure of a
// window never shown, and the save of 100 pages.
//
// OVU_BENCH_SHOT=<file.png> keeps a picture of the window after loading 100 modules after New;
// OVU_BENCH_SHOT_REF=<file.png> compares that picture with an earlier one, pixel by pixel.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/notebook.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>

#include "bench_cases.h"
#include "fakes/fake_service.h"
#include "helpers/conf_archive.h"
#include "helpers/consts.h"
#include "ovu/shared_state.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "support/test_paths.h"
#include "vorpel_helpers/i_conf_manager.h"

namespace {

namespace consts = helpers::consts;
namespace icm = vorpel_helpers::i_conf_manager;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// OVU_BENCH_RUNS=<n> changes the number of runs of each figure.
int runs() {
    const char* text = std::getenv("OVU_BENCH_RUNS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 5;
}
// Nothing painted for this long after a command: the screen shows its outcome.
constexpr auto QUIET = 300ms;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class BenchDialogs : public shared_ui::Dialogs {
  public:
    int message_box(const wxString&, const wxString&, long, wxWindow*) override { return wxOK; }
    wxString file_selector(const wxString&, const wxString&, const wxString&, const wxString&, long,
                           wxWindow*) override {
        return file;
    }
    wxString file;
};

// Counts the paint events of every window.
class PaintWatch : public wxEventFilter {
  public:
    PaintWatch() { wxEvtHandler::AddFilter(this); }
    ~PaintWatch() override { wxEvtHandler::RemoveFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_PAINT) ++paints;
        return Event_Skip;
    }
    std::size_t paints = 0;
};

// Runs the event loop until nothing has been painted for QUIET; returns when the last paint
// ended (`since` when nothing was painted).
Clock::time_point settle(const PaintWatch& watch, Clock::time_point since) {
    wxEventLoopBase& loop = *wxEventLoopBase::GetActive();
    Clock::time_point last = since;
    for (;;) {
        const std::size_t before = watch.paints;
        if (loop.DispatchTimeout(5) == 0) wxTheApp->ProcessIdle();
        const auto now = Clock::now();
        if (watch.paints != before) last = now;
        if (now - std::max(last, since) > QUIET) return last;
    }
}

// Runs `body` from inside a running event loop, as a menu command runs in the program.
void inside_event_loop(const std::function<void()>& body) {
    wxGUIEventLoop loop;
    std::exception_ptr error;
    wxTheApp->CallAfter([&] {
        try {
            body();
        } catch (...) {
            error = std::current_exception();
        }
        loop.Exit();
    });
    loop.Run();
    if (error) std::rethrow_exception(error);
}

void select_menu(ovu::ZelvoOv& window, const wxString& label) {
    wxMenuBar* bar = window.GetMenuBar();
    for (std::size_t m = 0; m < bar->GetMenuCount(); ++m) {
        wxMenu* menu = bar->GetMenu(m);
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->GetItemLabelText() != label) continue;
            wxCommandEvent event(wxEVT_MENU, item->GetId());
            event.SetEventObject(menu);
            window.ProcessWindowEvent(event);
            return;
        }
    }
    throw std::runtime_error("no menu item " + label.ToStdString());
}

icm::ConfSet make_set(int receive_pages, int custom_pages) {
    icm::ConfSet set;
    set.emplace_back("global", icm::deserialize_conf("[GLOBAL]\nsite_name = \"bench\"\n"
                                                     "[DEFAULT]\nsites_path = \"S\"\n"));
    std::string links = "[DEFAULT]\n";
    std::string acquisition = "[DEFAULT]\nlog_level = 30\n";
    for (int i = 0; i < receive_pages; ++i) {
        const std::string name = "rcv" + std::to_string(i);
        acquisition += "[" + name + "]\ntype = \"comark\"\nhost = \"10.0.0." + std::to_string(i) +
                       "\"\nport = " + std::to_string(9000 + i) +
                       "\nlanes = [1, 2, 3]\noffset = {1 = [0], 2 = [1], 3 = [2]}\n";
        links += name + " = [\"c" + std::to_string(i % custom_pages) + "\"]\n";
    }
    std::string custom = "[DEFAULT]\n";
    for (int i = 0; i < custom_pages; ++i)
        custom += "[c" + std::to_string(i) + "]\nsetting = " + std::to_string(i) +
                  "\nlist = [1, 2, 3]\nname = \"custom module\"\n";
    set.emplace_back("downstream", icm::deserialize_conf(links));
    set.emplace_back("acquisition", icm::deserialize_conf(acquisition));
    set.emplace_back("special", icm::deserialize_conf(custom));
    return set;
}

// The Global box's channel and log-level controls, where the layout has none yet.
void add_missing_global_controls(ovu::ZelvoOv& window) {
    wxWindow* pane = shared_ui::find_window_by_name(&window, consts::PANE_CONF_TOP_LEFT);
    if (shared_ui::find_window_by_name(&window, consts::MAIN_CHANNEL) == nullptr)
        new wxComboBox(pane, wxID_ANY, "stable", wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                       wxDefaultValidator, consts::MAIN_CHANNEL);
    if (shared_ui::find_window_by_name(&window, consts::MAIN_LOG_LEVELS) == nullptr)
        new wxCheckBox(pane, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                       consts::MAIN_LOG_LEVELS);
}

std::size_t module_pages(ovu::ZelvoOv& window) {
    return shared_ui::require_window<wxNotebook>(&window, consts::X_MODULES).GetPageCount();
}

// The frame as the screen shows it.
wxImage screenshot(ovu::ZelvoOv& window) {
    const wxRect rect = window.GetScreenRect();
    wxBitmap bitmap(rect.GetSize(), 24);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

// Keeps the picture, and compares it with a reference picture when one is named.
void keep_screenshot(ovu::ZelvoOv& window) {
    const char* path = std::getenv("OVU_BENCH_SHOT");
    if (path == nullptr) return;
    const wxImage image = screenshot(window);
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    std::printf("  screenshot after loading 100 modules: %s (%dx%d)\n", path, image.GetWidth(),
                image.GetHeight());
    const char* reference = std::getenv("OVU_BENCH_SHOT_REF");
    if (reference == nullptr) return;
    wxImage other;
    if (!other.LoadFile(reference, wxBITMAP_TYPE_PNG)) {
        std::printf("  reference %s cannot be read\n", reference);
        return;
    }
    if (other.GetSize() != image.GetSize()) {
        std::printf("  reference %s has another size (%dx%d)\n", reference, other.GetWidth(),
                    other.GetHeight());
        return;
    }
    // Differing pixels red on a grey copy of the picture.
    wxImage marked = image.ConvertToGreyscale();
    long differing = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) != other.GetRed(x, y) ||
                image.GetGreen(x, y) != other.GetGreen(x, y) ||
                image.GetBlue(x, y) != other.GetBlue(x, y)) {
                ++differing;
                marked.SetRGB(x, y, 255, 0, 0);
            }
    const std::string diff = std::string(path) + ".diff.png";
    marked.SaveFile(diff, wxBITMAP_TYPE_PNG);
    std::printf("  pixels differing from %s: %ld (marked in %s)\n", reference, differing,
                diff.c_str());
}

struct Figures {
    std::vector<double> command, screen;
};

// Times one command: its own run, and until the screen settles after it.
void time_command(ovu::ZelvoOv& window, const wxString& label, Figures& figures) {
    PaintWatch watch;
    const auto start = Clock::now();
    select_menu(window, label);
    const auto returned = Clock::now();
    const auto painted = settle(watch, returned);
    figures.command.push_back(ms(returned - start));
    figures.screen.push_back(ms(std::max(returned, painted) - start));
}

void print(const char* what, const Figures& figures, int goal) {
    std::printf(
        "conf documents (window shown): %-34s median %7.1f ms until drawn (goal <= %d), "
        "command alone %7.1f ms\n",
        what, median(figures.screen), goal, median(figures.command));
}

// A shown main window with its own folder and dialogs, for the cases of one registered name.
class Session {
  public:
    Session() {
        std::filesystem::create_directory_symlink(ovu_test::build_dir() / "res", folder / "res");
        consts::init(folder.path());
        auto owned = std::make_unique<BenchDialogs>();
        dialogs = owned.get();
        shared_ui::set_dialogs(std::move(owned));
    }
    ~Session() {
        if (window != nullptr) window->Destroy();
        wxTheApp->ProcessPendingEvents();
        shared_ui::set_dialogs(nullptr);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ovu::ZelvoOv& open(bool shown) {
        window = new ovu::ZelvoOv(nullptr, "bench", consts::APP_WINDOW_NAME);
        add_missing_global_controls(*window);
        if (!shown) return *window;
        window->Show();
        window->Raise();
        PaintWatch watch;
        settle(watch, Clock::now());
        if (!window->IsShownOnScreen()) throw std::runtime_error("the window is not shown");
        return *window;
    }
    std::filesystem::path archive(int receive_pages, int custom_pages) {
        const auto path = folder / ("set" + std::to_string(receive_pages + custom_pages) + ".zip");
        helpers::conf_archive::write_archive(path, make_set(receive_pages, custom_pages));
        return path;
    }

    ovu_test::TempDir folder;
    BenchDialogs* dialogs = nullptr;
    ovu::ZelvoOv* window = nullptr;
};

// Menu > Load of a set, after New and over the same set, in a shown window.
void load_cases(int receive_pages, int custom_pages, int goal_new, int goal_replacing) {
    Session session;
    ovu::ZelvoOv& window = session.open(true);
    session.dialogs->file = session.archive(receive_pages, custom_pages).string();
    const auto modules = static_cast<std::size_t>(receive_pages + custom_pages);
    const std::string size = std::to_string(modules);
    for (const bool replacing : {false, true}) {
        Figures figures;
        for (int run = 0; run < runs(); ++run) {
            Figures ignored;
            time_command(window, replacing ? "Load" : "New", ignored);
            time_command(window, "Load", figures);
            if (module_pages(window) != modules)
                throw std::runtime_error("the configuration did not load whole");
        }
        const std::string what = "load " + size + " modules " +
                                 (replacing ? "replacing " + size : std::string("after New"));
        print(what.c_str(), figures, replacing ? goal_replacing : goal_new);
        if (modules == 100 && !replacing) keep_screenshot(window);
    }
    if (modules != 100) return;
    Figures save;
    session.dialogs->file = (session.folder / "saved.zip").string();
    for (int run = 0; run < runs(); ++run) time_command(window, "Save", save);
    print("save 100 modules", save, 300);
}

// Menu > Download of the 100-module set from the fake service on this machine.
void download_cases() {
    Session session;
    ovu::ZelvoOv& window = session.open(true);
    ovu_test::FakeService fake;
    std::vector<std::pair<std::string, std::string>> confs;
    for (const auto& [name, doc] : make_set(60, 40))
        confs.emplace_back(name, icm::serialize_conf(doc));
    fake.set_confs(confs);
    window.shared->update_status([&](ovu::StatusDict& status) {
        status.ip = "127.0.0.1";
        status.communication = fake.port_text();
    });
    for (const bool replacing : {false, true}) {
        Figures figures;
        for (int run = 0; run < runs(); ++run) {
            Figures ignored;
            window.shared->alive = true;
            time_command(window, replacing ? "Download" : "New", ignored);
            window.shared->alive = true;
            time_command(window, "Download", figures);
            if (module_pages(window) != 100)
                throw std::runtime_error("the download did not load whole");
        }
        print(replacing ? "download 100 modules replacing 100" : "download 100 modules after New",
              figures, replacing ? 1500 : 1200);
    }
}

// The former figures: a window never shown, the pages read straight from the archive.
void never_shown_case() {
    Session session;
    ovu::ZelvoOv& window = session.open(false);
    const auto archive = session.archive(60, 40);
    const double load = ovu_bench::median_ms(runs(), [&] { window.parse_toml(archive.string()); });
    if (module_pages(window) != 100)
        throw std::runtime_error("the configuration did not load whole");
    const double save = ovu_bench::median_ms(runs(), [&] {
        auto built = window.create_toml();
        helpers::conf_archive::write_archive(session.folder / "saved.zip", built.document);
        built.keep();
    });
    std::printf(
        "conf documents (window never shown): load 100 modules replacing 100 median %.1f "
        "ms; save median %.1f ms\n",
        load, save);
}

// Each case runs from inside a running event loop, as a menu command runs in the program.
const ovu_bench::Register load_20("conf_documents_load_20",
                                  [] { inside_event_loop([] { load_cases(12, 8, 300, 300); }); });
const ovu_bench::Register load_100("conf_documents_load_100", [] {
    inside_event_loop([] { load_cases(60, 40, 1200, 1500); });
});
const ovu_bench::Register download_100("conf_documents_download_100",
                                       [] { inside_event_loop(download_cases); });
const ovu_bench::Register never_shown("conf_documents_never_shown",
                                      [] { inside_event_loop(never_shown_case); });

}  // namespace
