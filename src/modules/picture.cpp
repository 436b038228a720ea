/*
 * Lets the user choose the served cameras and keeps the choice in the text of the CAMS control
 * alone, with no copy in a member. Adding, removing and reading all end in set_cams, which writes
 * that text and refills the lists of the type boxes from the pages of the parent notebook. The
 * list holds labels where it can, while the stored forms hold module names, so names are
 * translated on the way in and out. XML is written from the list and the visible type boxes, TOML
 * from the serve-photos boxes of the other pages.
 */
#include "modules/picture.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "helpers/conf.h"
#include "helpers/served_cameras.h"
#include "modules/camera.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"

namespace modules::picture {

namespace consts = helpers::consts;
namespace conf = helpers::conf;
namespace served = helpers::served_cameras;
namespace toml = vorpel_helpers::toml;
namespace ui = shared_ui::ui_methods;
using camera::CameraPanel;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

constexpr char CAMERAS[] = "Cameras";
constexpr char DEFAULT_TYPE[] = "default";
// Starts the window name of every type box: the type "axis" gets the box "type_axis". The prefix
// is how type boxes are told from the page's other static boxes.
constexpr char TYPE_PREFIX[] = "type_";
// The receive page is recognised by its class name, so this page needs nothing of its code.
constexpr char RECEIVE_PANEL[] = "ReceivePanel";

// The keys of the section are the type names; the default entry is no type of its own. Without the
// section the choices are empty.
std::vector<wxString> camera_types() {
    const conf::SettingsDocument settings = conf::read_conf();
    std::vector<wxString> types;
    if (!settings.has_section(CAMERAS)) return types;
    for (const std::string& key : settings.section(CAMERAS).keys())
        if (key != DEFAULT_TYPE) types.push_back(to_wx(key));
    return types;
}

// When the main window is not found, or is of another class, the port of a freshly made StatusDict
// is used.
std::string pictures_port() {
    auto* main_window =
        dynamic_cast<ovu::ZelvoOv*>(shared_ui::find_top_level_by_name(consts::APP_WINDOW_NAME));
    return main_window != nullptr ? main_window->shared->status_dict().pictures
                                  : ovu::StatusDict{}.pictures;
}

// The text a type control shows, whichever kind of control it is.
std::string shown_text(wxWindow* control) {
    // The text entry is tried first because a wxComboBox is also an item container, and its text
    // may be typed and match no item. A wxChoice has no text entry and is read through its
    // selection. A null control fails both casts and gives an empty text.
    if (auto* entry = dynamic_cast<wxTextEntryBase*>(control)) return from_wx(entry->GetValue());
    if (auto* items = dynamic_cast<wxItemContainerImmutable*>(control))
        return from_wx(items->GetStringSelection());
    return {};
}

bool ticked(wxWindow* page, const char* key) {
    auto* box = shared_ui::find_typed<wxCheckBox>(page, key);
    // A page without such a box counts as unticked.
    return box != nullptr && box->GetValue();
}

wxComboBox* event_combo(wxCommandEvent& event) {
    return dynamic_cast<wxComboBox*>(event.GetEventObject());
}

// Gives the list these items, touching it only when they differ (a refill would also drop
// what the list shows).
void offer(wxComboBox* combo, const std::vector<std::string>& items) {
    if (combo == nullptr) return;
    // Order matters as well as content: a list showing a, b is refilled when b, a is wanted.
    bool same = combo->GetCount() == items.size();
    for (unsigned i = 0; same && i < items.size(); ++i)
        same = from_wx(combo->GetString(i)) == items[i];
    if (same) return;
    wxArrayString strings;
    for (const auto& item : items) strings.Add(to_wx(item));
    combo->Set(strings);
}

}  // namespace

std::string get_box_type(wxWindow* combo) {
    // Relies on the combo box being a direct child of the static box, whose window name carries
    // the type.
    return served::box_type(from_wx(combo->GetParent()->GetName()));
}

PicturePanel::PicturePanel(wxWindow* notebook, const std::string& module_name) : Base(module_name) {
    create_window(notebook);
    main_sizer_ = new wxBoxSizer(wxVERTICAL);
    const std::vector<wxString> types = camera_types();
    auto* conn = ui::make_static_box(this, "Connection", "conn");
    ui::add_sizers(
        conn,
        {ui::make_text_ctrl(this, conn, "Port:", consts::X0_PORT, handler(&Base::on_port_box)),
         ui::make_combo_box(this, conn, "Add:", consts::ADD_CAMERA_TYPE,
                            handler(&PicturePanel::on_add_camera_type), {.choices = types}),
         ui::make_combo_box(this, conn, "Remove:", consts::REMOVE_CAMERA_TYPE,
                            handler(&PicturePanel::remove_camera_box), {.choices = types}),
         ui::make_text_ctrl(this, conn, "Cameras:", consts::CAMS, {},
                            {.style = wxTE_READONLY | wxTE_MULTILINE | wxBORDER_NONE})});
    ui::add_group_boxes(main_sizer_, {conn});
    SetSizer(main_sizer_);
    Layout();
    // Taken once, when the page is made; the port is not looked up again here.
    defaults = {{consts::X0_PORT, pictures_port()}};
    // The main window's rename and delete commands write the list directly.
    if (wxWindow* list = find_control(consts::CAMS))
        list->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            event.Skip();
            refresh_camera_lists();
        });
    // Bound with the page as the sink, so the binding goes with the page.
    if (GetParent() != nullptr)
        GetParent()->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &PicturePanel::on_book_page_changed, this);
}

void PicturePanel::on_book_page_changed(wxBookCtrlEvent& event) {
    event.Skip();
    // Lane notebooks of other pages send theirs up through the modules notebook too.
    auto* book = dynamic_cast<wxBookCtrlBase*>(event.GetEventObject());
    // The binding is on the parent, so this runs for every tab change there; only the change that
    // brings this page to the front matters.
    if (book == nullptr || book != GetParent() || book->GetCurrentPage() != this) return;
    // Pages going with their window send page changes too; there is nothing left to offer.
    if (IsBeingDeleted() || book->IsBeingDeleted() || wxGetTopLevelParent(this)->IsBeingDeleted())
        return;
    refresh_camera_lists();
}

// ---------------------------------------------------------------- the served-camera list

std::string PicturePanel::cams() const {
    auto* text = dynamic_cast<wxTextCtrl*>(find_control(consts::CAMS));
    return text != nullptr ? from_wx(text->GetValue()) : std::string();
}

void PicturePanel::set_cams(const std::string& text) {
    // ChangeValue raises no wxEVT_TEXT. With SetValue the handler bound in the constructor would
    // refresh the lists a second time.
    if (auto* control = dynamic_cast<wxTextCtrl*>(find_control(consts::CAMS)))
        control->ChangeValue(to_wx(text));
    refresh_camera_lists();
}

void PicturePanel::replace_entry(const std::string& from, const std::string& to) {
    set_cams(served::replace(cams(), from, to));
}

std::vector<base::Base*> PicturePanel::module_pages() const {
    std::vector<Base*> pages;
    auto* notebook = dynamic_cast<wxBookCtrlBase*>(GetParent());
    // A parent that is no book gives an empty result, and the lookups built on it then find no
    // page.
    if (notebook == nullptr) return pages;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i)
        if (auto* page = dynamic_cast<Base*>(notebook->GetPage(i))) pages.push_back(page);
    return pages;
}

std::string PicturePanel::entry_of(Base* page) const {
    const std::string label = from_wx(page->GetLabel());
    // A page without a label of its own goes by its name, with no warning.
    if (label.empty() || label == page->name) return page->name;
    if (!served::can_be_entry(label)) {
        page_log().warning("The label \"" + label + "\" of the module " + page->name +
                           " holds a blank; the served-camera list names it " + page->name + ".");
        return page->name;
    }
    return label;
}

// Two full passes, so that a label match on a later tab wins over a name match on an earlier one.
// If cam1 is labelled "Gate" and cam2 is labelled "cam1", the entry "cam1" stands for the page
// cam2.
base::Base* PicturePanel::page_of_entry(const std::string& entry) const {
    const std::vector<Base*> pages = module_pages();
    for (Base* page : pages)
        if (from_wx(page->GetLabel()) == entry) return page;
    for (Base* page : pages)
        if (page->name == entry) return page;
    return nullptr;
}

std::optional<std::string> PicturePanel::camera_type_of(const std::string& entry) const {
    auto* camera = dynamic_cast<CameraPanel*>(page_of_entry(entry));
    // No value means that the entry has no camera page; an empty text means a camera whose type
    // control is missing or blank.
    if (camera == nullptr) return std::nullopt;
    return shown_text(shared_ui::find_window_by_name(camera, consts::X_CAM_TYPE));
}

std::string PicturePanel::name_to_label(const std::string& module_name) const {
    for (Base* page : module_pages())
        if (page->name == module_name) return entry_of(page);
    // A name without a page passes through unchanged, and label_to_name does the same, so a served
    // module whose page is absent is written back under the name it was read with.
    return module_name;
}

std::string PicturePanel::label_to_name(const std::string& entry) const {
    Base* page = page_of_entry(entry);
    return page != nullptr ? page->name : entry;
}

// ---------------------------------------------------------------- type boxes

void PicturePanel::add_camera_box(const std::string& camera) {
    page_log().debug("Adding type " + camera);
    const std::string box_name = TYPE_PREFIX + camera;
    if (wxWindow* box = find_control(box_name)) {
        // remove_camera_box only hides a box, so a type chosen again gets its old box back. A
        // second box of the same name could not be told from the first by find_control.
        if (!box->IsShown()) {
            box->Show();
            Layout();
            refresh_camera_lists();
        }
        return;
    }
    // Capitalize() also lowers the other letters, so both "axis" and "AXIS" are titled "Axis
    // cameras"; the box name keeps the type exactly as given.
    auto* box = ui::make_static_box(this, to_wx(camera).Capitalize() + " cameras", box_name);
    ui::add_sizers(
        box,
        {ui::make_combo_box(this, box, "Add camera:", consts::ADD_CAMERA,
                            handler(&PicturePanel::on_add_name),
                            {.handler_dropdown = handler(&PicturePanel::populate_add_name)}),
         ui::make_combo_box(this, box, "Remove camera:", consts::REMOVE_CAMERA,
                            handler(&PicturePanel::on_remove_name),
                            {.handler_dropdown = handler(&PicturePanel::populate_remove_name)})});
    ui::append_group_box(main_sizer_, box);
    Layout();
    refresh_camera_lists();
}

void PicturePanel::on_add_camera_type(wxCommandEvent& event) {
    if (wxComboBox* combo = event_combo(event)) add_camera_box(from_wx(combo->GetValue()));
}

void PicturePanel::remove_camera_box(wxCommandEvent& event) {
    wxComboBox* combo = event_combo(event);
    if (combo == nullptr) return;
    const std::string box_name = TYPE_PREFIX + from_wx(combo->GetValue());
    page_log().debug("Removing type " + box_name);
    wxWindow* box = find_control(box_name);
    // A type that never got a box leaves the served list alone.
    if (box == nullptr) return;
    // The cameras of the type leave the list together with the box: once it is hidden, its "Remove
    // camera:" list can no longer be reached.
    set_cams(served::drop_type(cams(), served::box_type(box_name),
                               [this](const std::string& entry) { return camera_type_of(entry); }));
    // Hidden rather than destroyed: do_to_xml passes over hidden boxes, and add_camera_box can
    // show this one again.
    box->Hide();
    Layout();
}

// Goes through the pages in tab order and keeps the cameras that show this type and are not served
// yet. If cam1 and cam2 both have the type and the list holds cam1, only cam2 is offered.
std::vector<std::string> PicturePanel::cameras_to_add(const std::string& type) const {
    std::vector<std::string> offered;
    const std::vector<std::string> listed = served::entries(cams());
    for (Base* page : module_pages()) {
        auto* camera = dynamic_cast<CameraPanel*>(page);
        if (camera == nullptr) continue;
        if (shown_text(shared_ui::find_window_by_name(camera, consts::X_CAM_TYPE)) != type)
            continue;
        // The comparison uses the form in which the list holds a page. Comparing module names
        // would offer a labelled camera again although it is already served.
        const std::string entry = entry_of(camera);
        if (std::find(listed.begin(), listed.end(), entry) == listed.end())
            offered.push_back(entry);
    }
    return offered;
}

std::vector<std::string> PicturePanel::cameras_to_remove(const std::string& type) const {
    return served::of_type(cams(), type,
                           [this](const std::string& e) { return camera_type_of(e); });
}

// Type boxes are recognised by class and name prefix, so the connection box is passed over. Hidden
// type boxes are refreshed as well. The cost grows with boxes times pages, as each type searches
// the notebook anew.
void PicturePanel::refresh_camera_lists() {
    for (wxWindow* child : GetChildren()) {
        if (dynamic_cast<wxStaticBox*>(child) == nullptr) continue;
        const std::string box_name = from_wx(child->GetName());
        if (!box_name.starts_with(TYPE_PREFIX)) continue;
        const std::string type = served::box_type(box_name);
        offer(shared_ui::find_typed<wxComboBox>(child, consts::ADD_CAMERA), cameras_to_add(type));
        offer(shared_ui::find_typed<wxComboBox>(child, consts::REMOVE_CAMERA),
              cameras_to_remove(type));
    }
}

void PicturePanel::populate_add_name(wxCommandEvent& event) {
    if (wxComboBox* combo = event_combo(event)) offer(combo, cameras_to_add(get_box_type(combo)));
}

void PicturePanel::populate_remove_name(wxCommandEvent& event) {
    if (wxComboBox* combo = event_combo(event))
        offer(combo, cameras_to_remove(get_box_type(combo)));
}

void PicturePanel::on_add_name(wxCommandEvent& event) {
    wxComboBox* combo = event_combo(event);
    const int chosen = combo != nullptr ? combo->GetSelection() : wxNOT_FOUND;
    // Without a selected item there is no entry to move, and Delete() needs a valid index.
    if (chosen == wxNOT_FOUND) return;
    // Out of the list first: the new served-camera list refills the lists.
    const std::string label = from_wx(combo->GetString(chosen));
    // The text had to be copied before this, since the index no longer points to the same item
    // afterwards.
    combo->Delete(chosen);
    set_cams(served::append(cams(), label));
}

// The counterpart of on_add_name: set_cams refills both lists, so the camera is offered under "Add
// camera:" again if its page still shows this type.
void PicturePanel::on_remove_name(wxCommandEvent& event) {
    wxComboBox* combo = event_combo(event);
    const int chosen = combo != nullptr ? combo->GetSelection() : wxNOT_FOUND;
    if (chosen == wxNOT_FOUND) return;
    const std::string label = from_wx(combo->GetString(chosen));
    combo->Delete(chosen);
    set_cams(served::remove_all(cams(), label));
}

// ---------------------------------------------------------------- configuration forms

Keys PicturePanel::init_ignored_tags() const {
    // do_init reads these two itself, turning types into boxes and names into the text of the
    // served list.
    return {consts::X0_DEF_CAM_NAMES, consts::X0_DEF_CAM_TYPES};
}

Keys PicturePanel::xml_ignored_tags() const {
    // The four combo boxes are only tools for editing the list, and CAMS shows labels where the
    // stored forms need module names. The writers below therefore store the cameras and types
    // themselves.
    return {consts::ADD_CAMERA, consts::ADD_CAMERA_TYPE, consts::CAMS, consts::REMOVE_CAMERA,
            consts::REMOVE_CAMERA_TYPE};
}

Keys PicturePanel::toml_ignored_tags() const { return xml_ignored_tags(); }

void PicturePanel::add_type_entry(const std::optional<std::string>& type,
                                  const std::string& where) {
    // An empty type would make a box whose name is the bare prefix.
    if (!type || type->empty()) {
        page_log().warning("A camera type of " + where + " is no text; it is skipped.");
        return;
    }
    add_camera_box(*type);
}

// Replaces the whole list, so no names at all clear it. A name turns into a label only if its page
// is already in the notebook; otherwise it stands as the name until replace_entry changes it.
void PicturePanel::set_names(const std::vector<std::optional<std::string>>& names) {
    std::vector<std::string> labels;
    for (const auto& module_name : names) {
        if (!module_name || module_name->empty()) {
            page_log().warning("A served camera of the module " + name +
                               " is no module name; it is skipped.");
            continue;
        }
        labels.push_back(name_to_label(*module_name));
    }
    set_cams(served::join(labels));
}

void PicturePanel::do_init(const InitArgs& args) {
    Base::do_init(args);
    if (args.element) {
        Element types = args.element->find(consts::X0_DEF_CAM_TYPES);
        if (!types) {
            page_log().info("No cam types found. Checking for <default_cam_type>");
            // Tried only when the first element is absent; one that is present but has no children
            // means no types.
            types = args.element->find(consts::X0_DEF_CAM_TYPE);
        }
        if (types) {
            for (const Element& type : types.children())
                add_type_entry(type.text(), "<" + types.tag() + ">");
        }
        std::vector<std::optional<std::string>> names;
        if (const Element listed = args.element->find(consts::X0_DEF_CAM_NAMES)) {
            for (const Element& cam_name : listed.children()) names.push_back(cam_name.text());
        }
        // Also runs without a names element, which leaves the served list empty.
        set_names(names);
    } else if (args.data) {
        // Keeps a place for every item so that the callers can warn about each bad one: ["a", 5,
        // "b"] becomes a, no value, b, and only the middle one is skipped. A missing key gives an
        // empty list without a warning.
        const auto list_of = [&](const char* key) {
            std::vector<std::optional<std::string>> items;
            const toml::Value* value = args.data->find(key);
            if (value == nullptr) return items;
            if (!value->is_array()) {
                page_log().warning(std::string("The value of ") + key +
                                   " is no list; it is not read.");
                return items;
            }
            for (const toml::Value& item : value->as_array()) {
                items.push_back(item.is_string() ? std::optional<std::string>(item.as_string())
                                                 : std::nullopt);
            }
            return items;
        };
        for (const auto& type : list_of(consts::X0_DEF_CAM_TYPES))
            add_type_entry(type, consts::X0_DEF_CAM_TYPES);
        set_names(list_of(consts::X0_DEF_CAM_NAMES));
    }
}

void PicturePanel::do_to_xml(Element module_element, const Keys& alt_behaviour,
                             const Keys& ignored_tags) {
    Base::do_to_xml(module_element, alt_behaviour, ignored_tags);
    const std::vector<std::string> listed = served::entries(cams());
    // With nothing served the element is left out altogether, not written empty. The same holds
    // for the types below.
    if (!listed.empty()) {
        Element names = module_element.append(consts::X0_DEF_CAM_NAMES);
        for (const std::string& entry : listed)
            names.append(consts::X1_CAM_NAME, label_to_name(entry));
    }
    std::vector<std::string> types;
    // A hidden box is a type the user has removed, so only shown boxes are written. A type without
    // any served camera is still stored while its box is shown.
    for (wxWindow* child : GetChildren()) {
        const std::string child_name = from_wx(child->GetName());
        if (dynamic_cast<wxStaticBox*>(child) != nullptr && child_name.starts_with(TYPE_PREFIX) &&
            child->IsShown()) {
            types.push_back(served::box_type(child_name));
        }
    }
    if (types.empty()) return;
    Element type_list = module_element.append(consts::X0_DEF_CAM_TYPES);
    for (const std::string& type : types) type_list.append(consts::X1_CAM_TYPE, type);
}

// Unlike do_to_xml, this does not look at the served list. A camera page cam1 and a receive page
// rec1, both ticked and both of type "arh", give the names cam1, rec1 and the single type arh.
TOMLTable PicturePanel::do_to_toml(const Keys& alt_behaviour, const Keys& ignored_tags) {
    TOMLTable table = Base::do_to_toml(alt_behaviour, ignored_tags);
    toml::Array names, types;
    const auto serve = [&](const std::string& module_name, const std::string& type) {
        names.push_back(module_name);
        // Names are added once per page, types once per distinct text. as_string() can be called
        // on every element because only strings are put into this array.
        if (std::none_of(types.begin(), types.end(),
                         [&](const toml::Value& t) { return t.as_string() == type; }))
            types.push_back(type);
    };
    // Creation order: the notebook's children, not its tabs.
    if (GetParent() != nullptr) {
        for (wxWindow* child : GetParent()->GetChildren()) {
            auto* page = dynamic_cast<Base*>(child);
            if (page == nullptr || !ticked(page, consts::X0_SERVE_PHOTOS)) continue;
            if (dynamic_cast<CameraPanel*>(page) != nullptr) {
                serve(page->name,
                      shown_text(shared_ui::find_window_by_name(page, consts::X_CAM_TYPE)));
            } else if (page->class_name() == RECEIVE_PANEL) {
                serve(page->name, shown_text(shared_ui::find_window_by_name(page, consts::X0_TYP)));
            }
        }
    }
    // Both keys are set even when nothing is served, so they then hold empty arrays instead of
    // whatever the base table had.
    table.set(consts::X0_DEF_CAM_NAMES, names);
    table.set(consts::X0_DEF_CAM_TYPES, types);
    return table;
}

}  // namespace modules::picture
