// The parts of the configuration documents that both forms share.
#include "ovu/zelvo_ov_documents.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/progdlg.h>
#include <wx/textentry.h>

#include <chrono>
#include <stdexcept>

#include "helpers/consts.h"
#include "modules/aggregation.h"
#include "modules/base.h"
#include "ovu/config_documents.h"
#include "ovu/module_pages.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/as_typed.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "shared_ui/tab_labels.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace consts = helpers::consts;
using module_pages::find_in_page;
using modules::base::Base;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

constexpr char OUTPUT_PANEL[] = "OutputPanel";
constexpr char DEFAULT_CHANNEL[] = "stable";
constexpr std::size_t PROGRESS_FROM = 20;
// Redrawing the dialog yields to the event loop (every pending paint and layout of the windows
// runs); four times a second still shows steady progress and keeps that cost out of a load.
constexpr std::chrono::milliseconds PROGRESS_EVERY{250};

vorpel_helpers::log::Logger& logger() { return vorpel_helpers::log::get_logger(); }

}  // namespace

vorpel_helpers::aliases::ElementTree make_element(const std::string& name,
                                                  const std::string& text) {
    vorpel_helpers::aliases::ElementTree tree(name);
    tree.root().set_text(text);
    return tree;
}

// Turns the module name an aggregation page holds in boss_receive into the label its combo box
// shows. The name is compared with the window names of all pages, before and after the page
// itself, so this has to run once every page exists. Of several pages with that name, the first
// that is a Base page wins. A page that holds no name ends in the debug line with its combo box
// untouched.
void set_boss_receive(wxNotebook& modules) {
    using modules::aggregation::AggregationPanel;
    for (std::size_t i = 0; i < modules.GetPageCount(); ++i) {
        auto* page = dynamic_cast<AggregationPanel*>(modules.GetPage(i));
        if (page == nullptr) continue;
        const std::string label = from_wx(page->GetLabel());
        Base* boss = nullptr;
        if (page->boss_receive) {
            for (std::size_t j = 0; j < modules.GetPageCount() && boss == nullptr; ++j)
                if (from_wx(modules.GetPage(j)->GetName()) == *page->boss_receive)
                    boss = dynamic_cast<Base*>(modules.GetPage(j));
        }
        auto* box = find_in_page<wxComboBox>(*page, consts::X0_BOSS_RECEIVE);
        if (boss == nullptr || box == nullptr) {
            // A name no page bears stays, so that a later pass or a save still has it.
            vorpel_helpers::log::Logger& log =
                page->boss_receive && page->logger != nullptr ? *page->logger : logger();
            log.debug("Failed to set boss receive for " + label + ".");
            continue;
        }
        box->SetValue(boss->GetLabel());
        // With the name used up, a later pass finds nothing to apply and leaves the combo box as
        // it is, including a choice made since.
        page->boss_receive.reset();
    }
}

namespace documents {

wxTextEntry* find_global_entry(ZelvoOv& ovu, const char* name) {
    return shared_ui::find_typed<wxTextEntry>(&ovu, name);
}

// An empty channel counts as "stable". If the window is missing or is neither a combo box nor a
// text entry, nothing is set.
void set_update_channel(ZelvoOv& ovu, const std::string& channel) {
    wxWindow* window = shared_ui::find_window_by_name(&ovu, consts::MAIN_CHANNEL);
    const wxString text = to_wx(channel.empty() ? std::string(DEFAULT_CHANNEL) : channel);
    // A wxComboBox is a wxTextEntry as well, so it has to be tried first; otherwise the list would
    // never gain an unknown channel.
    if (auto* combo = dynamic_cast<wxComboBox*>(window)) {
        // The search is case-sensitive: with "stable" in the list, "Stable" is appended as an
        // entry of its own.
        if (combo->FindString(text, true) == wxNOT_FOUND) combo->Append(text);
        combo->SetStringSelection(text);
        combo->SetValue(text);
    } else if (auto* entry = dynamic_cast<wxTextEntry*>(window)) {
        entry->SetValue(text);
    }
}

wxTextEntry& global_entry(ZelvoOv& ovu, const char* name) {
    return shared_ui::require_window<wxTextEntry>(&ovu, name);
}

// Only the log gets the reason; the box of show_write_failure() names the module and asks for
// ovu.log.
void log_write_failure(const std::string& module_name, const std::exception& error) {
    logger().error("Failed to write module " + module_name + ". Module ignored: " + error.what());
}

void show_write_failure(ZelvoOv& ovu, const std::string& module_name) {
    shared_ui::dialogs().message_box(
        to_wx("Something unexpected occurred while trying to write module " + module_name +
              ". Please report this message with attached ovu.log to application maintainer."),
        WRITE_FAILED_CAPTION, wxOK | wxICON_ERROR, &ovu);
}

// Collects instead of throwing, so that one pass over the pages can report every failure together.
void WriteFailures::add(const std::string& module_name, const std::exception& error) {
    logger().error("Failed to write module " + module_name + ": " + error.what());
    failures_.emplace_back(module_name, error.what());
}

// Belongs after the last add(): it throws one IncompleteDocument with all the failures, and does
// nothing when there are none.
void WriteFailures::check() const {
    if (!failures_.empty()) throw IncompleteDocument(failures_);
}

void report_incomplete(ZelvoOv& ovu, const std::string& caption, const std::string& intro,
                       const std::vector<std::pair<std::string, std::string>>& failures,
                       const std::string& outcome) {
    const std::string text = intro + "\n" + IncompleteDocument::listing(failures) + "\n" + outcome;
    logger().error(caption + ": " + text);
    shared_ui::dialogs().message_box(to_wx(text), to_wx(caption), wxOK | wxICON_ERROR, &ovu);
}

// Custom and output pages are settled before the registry is asked. An output page's kind depends
// on its current state: with the server box ticked it is "out", otherwise "ocli". A class the
// registry does not know throws, so a caller has to expect exceptions here.
std::string kind_of_page(ZelvoOv& ovu, Base& page) {
    const std::string class_name = page.class_name();
    if (class_name == module_registry::CUSTOM_PANEL) return consts::MOD_CUSTOM;
    if (class_name == OUTPUT_PANEL) {
        auto* server = find_in_page<wxCheckBox>(page, consts::X0_OUTPUT_TYPE);
        if (server == nullptr) throw std::runtime_error("The output page has no \"Server:\" box.");
        return server->GetValue() ? "out" : "ocli";
    }
    const auto kind = ovu.registry.kind_of_class(class_name);
    if (!kind) throw std::runtime_error("The page class " + class_name + " has no module kind.");
    return *kind;
}

std::string tab_label(wxNotebook& book, const Base& page) {
    const auto index = page.get_page_num(&book);
    if (!index)
        throw std::runtime_error("No tab bears the label " + from_wx(page.GetLabel()) + ".");
    return from_wx(shared_ui::tab_labels::label(book, static_cast<std::size_t>(*index)));
}

// Members are destroyed in reverse order, so the form hold ends while page events are still
// suppressed.
struct PageBuild::Quiet {
    explicit Quiet(ZelvoOv& ovu) : suppressed(ovu), form(ovu) {}
    ZelvoOv::PageEventsSuppressed suppressed;
    ZelvoOv::FormHold form;  // the form in use holds while the pages are made
};

// The old pages are gone once this returns, so whatever the new ones are made from must be at hand
// before. Events and form are held first, because deleting the pages raises page events.
PageBuild::PageBuild(ZelvoOv& ovu, std::size_t modules)
    : ovu_(ovu),
      book_(module_pages::notebook(ovu)),
      modules_(modules),
      quiet_(std::make_unique<Quiet>(ovu)) {
    // A hidden notebook is neither measured nor drawn, and a page going or coming does not make
    // GTK lay out and repaint the whole window (the graph included) at the next frame.
    book_.Hide();
    // Each page's controls go while the page is still in the notebook: under GTK that is
    // measurably quicker than taking whole pages out first. The removal records no deletions.
    for (std::size_t i = book_.GetPageCount(); i-- > 0;) book_.GetPage(i)->DestroyChildren();
    book_.DeleteAllPages();
    // 20 modules load without a dialog, 21 get one.
    if (modules > PROGRESS_FROM)
        progress_ = std::make_unique<wxProgressDialog>("Loading configuration", "",
                                                       static_cast<int>(modules), &ovu_,
                                                       wxPD_APP_MODAL | wxPD_AUTO_HIDE);
}

// The dialog goes first, as it keeps the other windows disabled while it lives. The size event
// then lays out in one go what was left out while the notebook was hidden. quiet_ is released only
// after this body, so page events are still suppressed during it.
PageBuild::~PageBuild() {
    progress_.reset();
    book_.Show();
    book_.SendSizeEvent();
}

// Runs one module's builder and keeps a failure from ending the load. The rollback relies on new
// pages being appended at the end: with 4 pages before and 5 after a failure, the page at index 4
// is deleted and the earlier ones stay.
void PageBuild::make(const std::string& module_name, const std::function<void()>& make_page) {
    const std::size_t before = book_.GetPageCount();
    try {
        make_page();
    } catch (const std::exception& error) {
        logger().error("Module " + module_name + " not loaded: " + error.what());
        // A page half made would be written by the next save.
        while (book_.GetPageCount() > before) book_.DeletePage(book_.GetPageCount() - 1);
        failures.emplace_back(module_name, error.what());
    }
    // Failed modules count too, so the bar still reaches its maximum.
    ++done_;
    if (!progress_) return;
    const auto now = std::chrono::steady_clock::now();
    // The last module is exempt from the time limit, since wxPD_AUTO_HIDE closes the dialog only
    // at the maximum. Otherwise, with modules 100 ms apart, every third one redraws it.
    if (done_ < modules_ && now - shown_ < PROGRESS_EVERY) return;
    shown_ = now;
    // The dialog has no abort button, so the result of Update() is not needed.
    progress_->Update(static_cast<int>(done_), shared_ui::as_typed(to_wx(module_name)));
}

// Only shows the box: make() has already logged each module failure with its reason.
void report_load_failures(ZelvoOv& ovu,
                          const std::vector<std::pair<std::string, std::string>>& failures) {
    if (failures.empty()) return;
    std::string text = "These modules and documents were left out:";
    for (const auto& [module, reason] : failures) text += "\n" + module + ": " + reason;
    shared_ui::dialogs().message_box(to_wx(text), LOAD_ERRORS_CAPTION, wxOK | wxICON_WARNING, &ovu);
}

// Each entry goes both into the box and, as its own warning, into the log. These modules were
// loaded, unlike those in report_load_failures().
void report_kept_module_types(ZelvoOv& ovu, const std::vector<std::string>& kept) {
    if (kept.empty()) return;
    std::string text =
        "These custom modules hold a module_type that names a file other than the one they "
        "were read from:";
    for (const auto& line : kept) {
        text += "\n" + line;
        logger().warning("Module " + line +
                         ", held: the module is saved into the file it was read from.");
    }
    text +=
        "\nThe text of each begins with the file it was read from, so a save puts the module "
        "back there, and the module_type it holds is written back unchanged, in the module or "
        "in the file's defaults where it stood, as long as that line is not changed.";
    shared_ui::dialogs().message_box(to_wx(text), MODULE_TYPE_KEPT_CAPTION, wxOK | wxICON_WARNING,
                                     &ovu);
}

}  // namespace documents
}  // namespace ovu
