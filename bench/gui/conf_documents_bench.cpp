// A form-5 configuration of 100 modules (60 receive pages with three lane tabs each, 40 custom
// pages, the real ones) loaded from its archive into pages, and the pages saved into an archive
// again.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench_cases.h"
#include "helpers/conf_archive.h"
#include "helpers/consts.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "support/test_paths.h"
#include "vorpel_helpers/i_conf_manager.h"

namespace {

namespace consts = helpers::consts;
namespace icm = vorpel_helpers::i_conf_manager;
namespace toml = vorpel_helpers::toml;

constexpr int RECEIVE_PAGES = 60;
constexpr int CUSTOM_PAGES = 40;
constexpr int RUNS = 5;

class SilentDialogs : public shared_ui::Dialogs {
  public:
    int message_box(const wxString&, const wxString&, long, wxWindow*) override { return wxOK; }
};

icm::ConfSet make_set() {
    icm::ConfSet set;
    set.emplace_back("global", icm::deserialize_conf("[GLOBAL]\nsite_name = \"bench\"\n"
                                                     "[DEFAULT]\nsites_path = \"S\"\n"));
    std::string links = "[DEFAULT]\n";
    std::string acquisition = "[DEFAULT]\nlog_level = 30\n";
    for (int i = 0; i < RECEIVE_PAGES; ++i) {
        const std::string name = "rcv" + std::to_string(i);
        acquisition += "[" + name + "]\ntype = \"comark\"\nhost = \"10.0.0." + std::to_string(i) +
                       "\"\nport = " + std::to_string(9000 + i) +
                       "\nlanes = [1, 2, 3]\noffset = {1 = [0], 2 = [1], 3 = [2]}\n";
        links += name + " = [\"c" + std::to_string(i % CUSTOM_PAGES) + "\"]\n";
    }
    std::string custom = "[DEFAULT]\n";
    for (int i = 0; i < CUSTOM_PAGES; ++i)
        custom += "[c" + std::to_string(i) + "]\nsetting = " + std::to_string(i) +
                  "\nlist = [1, 2, 3]\nname = \"custom module\"\n";
    set.emplace_back("downstream", icm::deserialize_conf(links));
    set.emplace_back("acquisition", icm::deserialize_conf(acquisition));
    set.emplace_back("special", icm::deserialize_conf(custom));
    return set;
}

void run() {
    ovu_test::TempDir folder;
    std::filesystem::create_directory_symlink(ovu_test::build_dir() / "res", folder / "res");
    consts::init(folder.path());
    shared_ui::set_dialogs(std::make_unique<SilentDialogs>());
    auto* window = new ovu::ZelvoOv(nullptr, "bench", consts::APP_WINDOW_NAME);
    // The Global box's channel and log-level controls, where the layout has none yet.
    wxWindow* pane = shared_ui::find_window_by_name(window, consts::PANE_CONF_TOP_LEFT);
    if (shared_ui::find_window_by_name(window, consts::MAIN_CHANNEL) == nullptr)
        new wxComboBox(pane, wxID_ANY, "stable", wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                       wxDefaultValidator, consts::MAIN_CHANNEL);
    if (shared_ui::find_window_by_name(window, consts::MAIN_LOG_LEVELS) == nullptr)
        new wxCheckBox(pane, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                       consts::MAIN_LOG_LEVELS);
    const auto archive = folder / "set.zip";
    helpers::conf_archive::write_archive(archive, make_set());

    const double load = ovu_bench::median_ms(RUNS, [&] { window->parse_toml(archive.string()); });
    const auto& book = shared_ui::require_window<wxNotebook>(window, consts::X_MODULES);
    if (book.GetPageCount() != RECEIVE_PAGES + CUSTOM_PAGES)
        throw std::runtime_error("the configuration did not load whole");
    const double save = ovu_bench::median_ms(RUNS, [&] {
        helpers::conf_archive::write_archive(folder / "saved.zip", window->create_toml());
    });
    std::printf(
        "conf documents: load 100 modules (60 receive with 3 lane tabs, 40 custom) "
        "median %.1f ms (target <= 1000); save median %.1f ms (target <= 300)\n",
        load, save);
    window->Destroy();
    wxTheApp->ProcessPendingEvents();
    shared_ui::set_dialogs(nullptr);
}

const ovu_bench::Register registered("conf_documents", run);

}  // namespace
