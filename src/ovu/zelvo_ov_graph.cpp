// The module graph on the graph canvas: the layout of boxes and arrows from the pages and their
// links, the bold marking of the current module, and selection by a click on a box.
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/weakref.h>

#include <map>
#include <unordered_set>

#include "helpers/consts.h"
#include "helpers/module_graph.h"
#include "helpers/text_forms.h"
#include "modules/base.h"
#include "ovu/module_pages.h"
#include "ovu/modules_support.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/find_window.h"
#include "shared_ui/shape_canvas.h"
#include "shared_ui/strings.h"
#include "shared_ui/ui_methods.h"
#include "vorpel_helpers/log.h"

namespace ovu {

namespace consts = helpers::consts;
namespace graph = helpers::module_graph;
namespace sc = shared_ui::shape_canvas;
using modules::base::Base;
using shared_ui::to_wx;
using namespace module_pages;

namespace {

constexpr int BOLD = 4;
constexpr int THIN = 1;
constexpr double CORNER_RADIUS = 3;

// Clears a flag however the scope is left.
class Flag {
  public:
    explicit Flag(bool& flag) : flag_(flag) { flag_ = true; }
    ~Flag() { flag_ = false; }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;

  private:
    bool& flag_;
};

// `prefix` + "_" + the value of the combo `combo_name` in the group box `group_name` of a page.
std::string new_name(Base& parent, const char* group_name, const char* combo_name,
                     const std::string& prefix) {
    wxWindow* group = nullptr;
    for (wxWindow* child : parent.GetChildren())
        if ((group = shared_ui::find_window_by_name(child, group_name)) != nullptr) break;
    if (group == nullptr)
        throw shared_ui::WindowNotFound("The window \"" + std::string(group_name) +
                                        "\" does not exist.");
    auto& combo = shared_ui::require_window<wxComboBox>(group, combo_name);
    return prefix + "_" + shared_ui::from_wx(combo.GetValue());
}

std::string subtitle(Base& page) {
    const std::string kind = display_name(page);
    if (kind == "Camera") return new_name(page, consts::NAME_CAM_TYPE, consts::X_CAM_TYPE, "cam");
    if (kind == "Receive") return new_name(page, consts::NAME_REC_SET, consts::X0_TYP, "rec");
    return kind;
}

// Arrow colour by the upstream page: receive light grey, camera blue, others black.
wxColour arrow_colour(const Base& page) {
    const std::string cls = page.class_name();
    if (cls == "ReceivePanel") return *wxLIGHT_GREY;
    if (cls == "CameraPanel") return *wxBLUE;
    return *wxBLACK;
}

sc::RectangleShape* make_box(ZelvoOv& ovu, sc::Diagram& diagram, Base& page,
                             const graph::BoxPlace& place, const std::string& current) {
    auto box = std::make_unique<sc::RectangleShape>(place.width, place.height);
    const std::string label = label_of(page);
    box->AddText(label);
    if (label != place.name) box->AddText("[" + place.name + "]");
    // Brush and subtitle come from the page itself, never from another page of the same label.
    if (const auto brush = ovu.registry.colour_of_class(page.class_name())) box->SetBrush(*brush);
    box->AddText("(" + helpers::text_forms::ascii_lower(subtitle(page)) + ")");
    box->SetRegionName(place.name);
    box->SetX(place.x);
    box->SetY(place.y);
    box->SetCornerRadius(CORNER_RADIUS);
    box->SetPen(wxPen(*wxBLACK, place.name == current ? BOLD : THIN, wxPENSTYLE_SOLID));
    return diagram.AddShape(std::move(box));
}

void add_arrows(ZelvoOv& ovu, sc::Diagram& diagram, Base& page, sc::RectangleShape& from,
                const std::map<std::string, sc::RectangleShape*>& boxes,
                const std::string& current) {
    const wxColour colour = arrow_colour(page);
    const int width = name_of(page) == current ? BOLD : THIN;
    for (const auto& target : page.downstream_modules) {
        const auto to = boxes.find(target);
        if (to == boxes.end()) continue;  // dangling names are gone by now
        auto line = std::make_unique<sc::LineShape>();
        line->SetCanvas(&canvas(ovu));
        line->SetPen(wxPen(colour, width, wxPENSTYLE_SOLID));
        line->SetBrush(wxBrush(colour));
        line->AddArrow(sc::ARROW_ARROW);
        line->MakeLineControlPoints(2);
        from.AddLine(line.get(), to->second);
        diagram.AddShape(std::move(line));
    }
}

// Gives the current module's box and outgoing arrows pens of `width`, in their own colours.
void set_marking(ZelvoOv& ovu, const std::string& module, int width) {
    if (module.empty()) return;
    for (sc::Shape* shape : diagram(ovu).GetShapeList()) {
        if (auto* box = dynamic_cast<sc::RectangleShape*>(shape)) {
            if (box->GetRegionName() == module) box->SetPen(wxPen(*wxBLACK, width));
        } else if (auto* line = dynamic_cast<sc::LineShape*>(shape)) {
            if (line->GetFrom() != nullptr && line->GetFrom()->GetRegionName() == module)
                line->SetPen(wxPen(line->GetPen().GetColour(), width));
        }
    }
    canvas(ovu).Refresh();
}

// The window is closing: destroyed, or queued for destruction (a frame's Destroy only queues).
bool going(ZelvoOv& ovu) { return ovu.IsBeingDeleted() || wxPendingDelete.Member(&ovu); }

// A handler's error is logged; it must not end the event loop.
template <class Body>
void guarded(const char* what, Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        vorpel_helpers::log::get_logger().error(std::string(what) + ": " + error.what());
    }
}

}  // namespace

void ZelvoOv::queue_warning_box(const std::string& text, const std::string& caption) {
    const std::string key = caption + "\n" + text;
    if (!pending_boxes_.insert(key).second) return;  // the same box is queued or open
    queued_boxes_.push_back({key, text, caption});
    // Shown once the handler that queued it has returned, unless a command shows it earlier.
    wxTheApp->CallAfter([window = wxWeakRef<ZelvoOv>(this)] {
        if (window && !going(*window)) window->show_queued_boxes();
    });
}

void ZelvoOv::show_queued_boxes() {
    const wxWeakRef<ZelvoOv> window(this);
    while (window && !going(*this) && !queued_boxes_.empty()) {
        const QueuedBox box = std::move(queued_boxes_.front());
        queued_boxes_.pop_front();
        shared_ui::dialogs().message_box(to_wx(box.text), to_wx(box.caption), wxOK | wxICON_WARNING,
                                         this);
        if (window) pending_boxes_.erase(box.key);
    }
}

void ZelvoOv::draw_modules() {
    // A box shown from inside a drawing may run a drawing again: that one does nothing.
    if (going(*this) || drawing_modules_) return;
    Flag drawing(drawing_modules_);
    auto& area = canvas(*this);
    auto& shapes = diagram(*this);
    shapes.ShowAll(false);
    shapes.DeleteAllShapes();

    const std::vector<Base*> all = pages(*this);
    std::vector<graph::PageLinks> links;
    std::map<std::string, Base*> by_name;
    for (Base* page : all) {
        links.push_back(
            {name_of(*page), {page->downstream_modules.begin(), page->downstream_modules.end()}});
        by_name.emplace(name_of(*page), page);  // the first page of a name
    }
    const wxSize size = area.GetClientSize();
    const graph::Layout layout = graph::layout(links, size.x, size.y);

    // Links to modules without a page are dropped first, then reported.
    for (Base* page : all)
        std::erase_if(page->downstream_modules,
                      [&](const std::string& name) { return !by_name.contains(name); });
    for (const auto& [page, missing] : layout.dangling) {
        const std::string text = "Module " + missing +
                                 " that is present in downstream modules of " + page +
                                 " does not exist!";
        vorpel_helpers::log::get_logger().warning(text);
        queue_warning_box(text + " If you save/upload the xml, this reference will be removed.",
                          "Downstream module missing");
    }
    if (layout.recursion)
        queue_warning_box("Adjusting modules failed. Remove recursion!", "Recursion Error");

    const std::string current = get_module_name(*this);
    std::map<std::string, sc::RectangleShape*> boxes;
    for (const auto& place : layout.boxes)
        boxes.emplace(place.name, make_box(*this, shapes, *by_name.at(place.name), place, current));
    for (const auto& place : layout.boxes)
        add_arrows(*this, shapes, *by_name.at(place.name), *boxes.at(place.name), boxes, current);
    shapes.ShowAll(true);
    area.Refresh();
    area.OnSize();
}

void ZelvoOv::change_modules_page() {
    populate_add_downstream_combo();
    populate_remove_downstream_combo();
    auto& level = combo(*this, consts::MAIN_LOG_LEVEL);
    Base* page = current_page(*this);
    if (page == nullptr) {
        shared_ui::ui_methods::select_none(level);
        return;
    }
    // A level outside the five entries shows nothing.
    const int index = index_of_log_level(page->i_log_level);
    if (index >= 0 && index < static_cast<int>(level.GetCount()))
        level.SetSelection(index);  // raises no selection event: the level is not written back
    else
        shared_ui::ui_methods::select_none(level);
    set_marking(*this, get_module_name(*this), BOLD);
}

void clear_bolded_border(ZelvoOv& ovu) { set_marking(ovu, get_module_name(ovu), THIN); }

void before_change_modules_page(ZelvoOv& ovu, wxBookCtrlEvent& event) {
    clear_second_glance(event);
    clear_bolded_border(ovu);
}

void on_canvas_click(ZelvoOv& ovu, wxMouseEvent& event) {
    auto& area = canvas(ovu);
    area.OnMouseEvent(event);
    auto* box = dynamic_cast<sc::RectangleShape*>(area.FindShape(event.GetX(), event.GetY()));
    if (box == nullptr) return;  // an empty spot or an arrow
    wxNotebook& book = notebook(ovu);
    for (int index = 0; index < static_cast<int>(book.GetPageCount()); ++index) {
        if (get_module_name(ovu, index) != box->GetRegionName()) continue;
        // Selecting fires the page-changing and page-changed events, as a tab click does;
        // the page already selected fires none.
        if (book.GetSelection() != index) book.SetSelection(static_cast<std::size_t>(index));
        return;
    }
}

void on_modules_page_changing(ZelvoOv& ovu, wxBookCtrlEvent& event) {
    if (going(ovu) || ovu.page_events_suppressed()) return;
    guarded("Leaving a module page", [&] { before_change_modules_page(ovu, event); });
}

void on_modules_page_changed(ZelvoOv& ovu) {
    if (going(ovu) || ovu.page_events_suppressed()) return;
    guarded("Changing the module page", [&] { ovu.change_modules_page(); });
}

void on_canvas_size(ZelvoOv& ovu) {
    if (going(ovu)) return;
    guarded("Drawing the module graph", [&] { ovu.draw_modules(); });
}

void on_canvas_left_down(ZelvoOv& ovu, wxMouseEvent& event) {
    if (going(ovu)) return;
    guarded("Selecting a module on the graph", [&] { on_canvas_click(ovu, event); });
}

// The shape canvas needs no start-up of its own; the call stays where the application starts.
void init_shape_canvas() { sc::OGLInitialize(); }

}  // namespace ovu
