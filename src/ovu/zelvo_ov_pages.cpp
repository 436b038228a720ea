// Module pages of the modules notebook: made from a module element, a module table or the New
// box, deleted, and renamed; with the references other pages hold to them.
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/textentry.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "config.h"
#include "helpers/consts.h"
#include "helpers/module_graph.h"
#include "helpers/text_forms.h"
#include "modules/base.h"
#include "modules/page_placement.h"
#include "ovu/module_pages.h"
#include "ovu/modules_support.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"
#include "shared_ui/tab_labels.h"
#include "vorpel_helpers/log.h"
#include "vorpel_helpers/toml/document.h"

namespace ovu {

namespace consts = helpers::consts;
namespace graph = helpers::module_graph;
using modules::base::Base;
using shared_ui::from_wx;
using shared_ui::to_wx;
using namespace module_pages;

namespace {

constexpr char RECEIVE_PANEL[] = "ReceivePanel";
constexpr char CAMERA_PANEL[] = "CameraPanel";
constexpr char AGGREGATION_PANEL[] = "AggregationPanel";
constexpr char PICTURE_PANEL[] = "PicturePanel";
constexpr char CAMS[] = "cams";
constexpr char DATA[] = "data";
constexpr char MODULE_TYPE[] = "module_type";
constexpr char RENAME_CAPTION[] = "Changing module name";

vorpel_helpers::log::Logger& logger() { return vorpel_helpers::log::get_logger(); }

std::vector<Base*> pages_of_class(ZelvoOv& ovu, const char* class_name) {
    std::vector<Base*> out;
    for (Base* page : pages(ovu))
        if (page->class_name() == class_name) out.push_back(page);
    return out;
}

void bind_lane_notebook(Base& page) {
    if (auto* lanes = find_in_page<wxBookCtrlBase>(page, consts::LANE_MODULES))
        lanes->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &clear_second_glance);
}

// Label and tab come before the page is filled: marking a setting for a second glance looks
// for the tab whose text is the page's label.
void append_page(ZelvoOv& ovu, Base& page, const std::string& label) {
    wxNotebook& book = notebook(ovu);
    shared_ui::tab_labels::add_page(book, page, to_wx(label), false, consts::TAB_GREEN);
    book.SendSizeEvent();
}

// The page of a kind with its ancestor, the last page of the notebook, labelled, not yet
// filled. It joins the notebook as soon as its window exists (see PagePlacement).
Base& make_page(ZelvoOv& ovu, const std::string& typ, const std::string& name,
                const std::string& label) {
    wxNotebook& book = notebook(ovu);
    modules::base::PagePlacement placement(book, book.GetPageCount(), to_wx(label),
                                           consts::TAB_GREEN);
    Base* page = ovu.registry.make_page(typ, &book, name);
    if (page == nullptr)
        throw std::runtime_error("No page class is available for module kind " + typ + ".");
    page->set_ancestor(&ovu);
    if (placement.placed() == page)
        book.SendSizeEvent();
    else
        append_page(ovu, *page, label);
    return *page;
}

// ------------------------------------------------------------ deletion

void remove_from_boss_receive(ZelvoOv& ovu, const std::string& label) {
    bool found_combo = false;
    for (Base* aggregation : pages_of_class(ovu, AGGREGATION_PANEL)) {
        auto* combo = find_in_page<wxComboBox>(*aggregation, consts::X0_BOSS_RECEIVE);
        if (combo == nullptr) continue;
        found_combo = true;
        const int index = combo->FindString(to_wx(label), true);
        if (index != wxNOT_FOUND) combo->Delete(static_cast<unsigned>(index));
    }
    if (!found_combo) {
        std::string line = "No ";
        line += consts::X0_BOSS_RECEIVE;
        line += " control found when removing receive module ";
        line += label;
        line += ". Boss receive list not updated.";
        logger().debug(line);
    }
}

void remove_from_cams(ZelvoOv& ovu, const std::string& label) {
    for (Base* picture : pages_of_class(ovu, PICTURE_PANEL)) {
        auto* cams = find_in_page<wxTextEntry>(*picture, CAMS);
        if (cams == nullptr) continue;
        const std::string text = from_wx(cams->GetValue());
        const std::string rest = graph::remove_camera(text, label);
        if (rest != text) cams->SetValue(to_wx(rest));
    }
}

// The kind of a custom page's module: the text `module_type` of its TOML text.
std::string custom_kind(Base& page) {
    auto* data = find_in_page<wxTextEntryBase>(page, DATA);
    if (data == nullptr)
        throw std::runtime_error("The page has no text to read its module type from.");
    const auto document = vorpel_helpers::toml::parse(from_wx(data->GetValue()));
    const auto* value = document.find(MODULE_TYPE);
    if (value == nullptr || !value->is_string())
        throw std::runtime_error("Its text has no module_type text.");
    return value->as_string();
}

// Form 5 only: the service drops the module at the next upload. Returns the warning to show
// when the module cannot be recorded.
std::optional<std::string> record_deletion(ZelvoOv& ovu, Base& page) {
    if (config::zelvo_i_version.load() <= 4) return std::nullopt;
    const std::string name = name_of(page);
    std::string kind;
    try {
        if (page.class_name() == module_registry::CUSTOM_PANEL) {
            kind = custom_kind(page);
        } else {
            const auto found = ovu.registry.kind_of_class(page.class_name());
            if (!found) throw std::runtime_error("Its page class has no module kind.");
            kind = *found;
        }
    } catch (const std::exception& error) {
        const std::string text =
            "Module " + name + " could not be added to the list for deletion: " +
            helpers::text_forms::as_sentence(error.what()) + " The service keeps the module.";
        logger().error(text);
        return text;
    }
    logger().debug("Module " + kind + ":" + name + " added to list for deletion.");
    ovu.deleted_modules.emplace_back(kind, name);
    return std::nullopt;
}

// Shows a window again however the scope is left.
class ShowAgain {
  public:
    explicit ShowAgain(wxWindow& window) : window_(window) { window_.Hide(); }
    ~ShowAgain() { window_.Show(); }
    ShowAgain(const ShowAgain&) = delete;
    ShowAgain& operator=(const ShowAgain&) = delete;

  private:
    wxWindow& window_;
};

// ------------------------------------------------------------ renaming

void rename_in_boss_receive(ZelvoOv& ovu, const std::string& old_label,
                            const std::string& new_label) {
    for (Base* aggregation : pages_of_class(ovu, AGGREGATION_PANEL)) {
        auto* combo = find_in_page<wxComboBox>(*aggregation, consts::X0_BOSS_RECEIVE);
        if (combo == nullptr) continue;
        std::vector<std::string> items;
        for (const wxString& item : combo->GetStrings()) items.push_back(from_wx(item));
        const auto [renamed, selection] =
            graph::rename_boss_receive(items, combo->GetSelection(), old_label, new_label);
        combo->Clear();
        for (const auto& item : renamed) combo->Append(to_wx(item));
        if (selection >= 0) combo->SetSelection(selection);
    }
}

void rename_in_cams(ZelvoOv& ovu, const std::string& old_label, const std::string& new_label) {
    for (Base* picture : pages_of_class(ovu, PICTURE_PANEL)) {
        if (auto* cams = find_in_page<wxTextEntry>(*picture, CAMS))
            cams->SetValue(
                to_wx(graph::rename_camera(from_wx(cams->GetValue()), old_label, new_label)));
    }
}

// Why a new label cannot be used, or nothing.
std::optional<std::string> refuse_label(ZelvoOv& ovu, const Base& page, const std::string& label) {
    if (label.empty()) return "A module label cannot be empty.";
    for (Base* other : pages(ovu))
        if (other != &page && label_of(*other) == label)
            return "Module label " + label + " is already used by module " + name_of(*other) + ".";
    return std::nullopt;
}

}  // namespace

std::string get_module_name(ZelvoOv& ovu, std::optional<int> index) {
    wxNotebook& book = notebook(ovu);
    const int at = index ? *index : book.GetSelection();
    if (at < 0 || at >= static_cast<int>(book.GetPageCount())) return {};
    return from_wx(book.GetPage(static_cast<std::size_t>(at))->GetName());
}

void ZelvoOv::add_module(const std::string& typ, const std::string& name,
                         const std::optional<vorpel_helpers::aliases::Element>& element,
                         const std::optional<std::string>& label) {
    // A module element is read by a form-4 page. A page made empty takes the form it is made
    // under: a page the user adds is made for the form in use at the click (on_add_module).
    std::optional<modules::base::PageForm> form;
    if (element) form.emplace(4);
    Base& page = make_page(*this, typ, name, label && !label->empty() ? *label : name);
    if (element)
        page.init(*element);
    else
        page.init();
    bind_lane_notebook(page);
}

void ZelvoOv::add_module_json(const std::string& typ, const std::string& name,
                              const std::vector<std::string>& downstream,
                              const vorpel_helpers::aliases::TOMLTable& data,
                              const std::string& module_type) {
    // A label key gives the label even when it is empty.
    std::string label = name;
    if (const auto* value = data.find(consts::ATTR_LABEL); value != nullptr && value->is_string())
        label = value->as_string();
    const modules::base::PageForm form(5);  // a module table is read by a form-5 page
    Base& page = make_page(*this, typ, name, label);
    page.module_type = module_type;  // a custom page writes it at the head of its text
    page.init(data, downstream);
    bind_lane_notebook(page);
}

void ZelvoOv::on_add_module(const std::string& name) {
    // The page is made for the form in use at the click, whatever form the pages already there
    // were read in; a form the service reports meanwhile waits until the page is whole.
    FormHold hold(*this);
    const modules::base::PageForm form(hold.form());
    try {
        wxNotebook& book = notebook(*this);
        const std::string chosen =
            !name.empty() ? "custom" : from_wx(combo(*this, consts::MAIN_NEW_TYPE).GetValue());
        // A name is taken by any window in the notebook, and by a page's label: every label
        // must name one page.
        const std::string module_name = graph::generate_name(
            helpers::text_forms::ascii_lower(chosen), [&](const std::string& candidate) {
                return shared_ui::find_window_by_name(&book, candidate) != nullptr ||
                       page_by_label(*this, candidate) != nullptr;
            });
        add_module(registry.kind_of_display_name(chosen), module_name);
        draw_modules();
        // The first page becomes current while it is being made, before its level is there to
        // be shown; the Current module box is filled once the page is whole.
        change_modules_page();
    } catch (const std::exception& error) {
        report_error(*this, "Adding module failed", error);
    }
}

void ZelvoOv::on_delete_module() {
    std::optional<std::string> warning;
    try {
        wxNotebook& book = notebook(*this);
        Base* page = current_page(*this);
        if (book.GetPageCount() == 0 || page == nullptr) return;
        ShowAgain show_again(book);
        const std::string name = name_of(*page);
        const std::string label = label_of(*page);
        if (page->class_name() == RECEIVE_PANEL) remove_from_boss_receive(*this, label);
        if (page->class_name() == CAMERA_PANEL) remove_from_cams(*this, label);
        for (Base* other : pages(*this)) other->downstream_modules.erase(name);
        populate_add_downstream_combo();
        populate_remove_downstream_combo();
        warning = record_deletion(*this, *page);
        {
            // The deletion's own page events find nothing to do; the new current page is
            // described once afterwards.
            PageEventsSuppressed quiet(*this);
            book.DeletePage(static_cast<std::size_t>(book.GetSelection()));
        }
        draw_modules();
        change_modules_page();
    } catch (const std::exception& error) {
        report_error(*this, "Deleting module failed", error);
    }
    if (warning)
        shared_ui::dialogs().message_box(to_wx(*warning), "Deleting module", wxOK | wxICON_WARNING,
                                         this);
}

void ZelvoOv::rename_module(wxMouseEvent& event) {
    try {
        auto* book = dynamic_cast<wxNotebook*>(event.GetEventObject());
        if (book == nullptr) book = &notebook(*this);
        const int index = book->GetSelection();
        if (book->GetPageCount() == 0 || index < 0) return;
        auto* page = dynamic_cast<Base*>(book->GetPage(static_cast<std::size_t>(index)));
        if (page == nullptr) return;
        const std::string old_label = label_of(*page);
        wxString answer;
        if (!shared_ui::dialogs().get_text(
                to_wx("Enter new friendly name for module " + name_of(*page) + ":"), RENAME_CAPTION,
                to_wx(old_label), this, answer))
            return;
        std::string new_label = from_wx(answer);
        std::replace(new_label.begin(), new_label.end(), ' ', '_');
        if (const auto refused = refuse_label(*this, *page, new_label)) {
            shared_ui::dialogs().message_box(to_wx(*refused), RENAME_CAPTION, wxOK | wxICON_WARNING,
                                             this);
            return;
        }
        if (page->class_name() == RECEIVE_PANEL)
            rename_in_boss_receive(*this, old_label, new_label);
        if (page->class_name() == CAMERA_PANEL) rename_in_cams(*this, old_label, new_label);
        shared_ui::tab_labels::set_label(*book, *page, to_wx(new_label));
        draw_modules();
    } catch (const std::exception& error) {
        report_error(*this, RENAME_CAPTION, error);
    }
}

}  // namespace ovu
