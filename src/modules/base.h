#pragma once
// The base of every module page and lane panel. A page is a wxPanel built in two steps: the
// state first (this constructor touches no window), then the window (`create_window`), then
// the page's own layout through the ui_methods builders. Base then carries the page's settings
// between its controls and both configuration forms (the module element and the module table),
// keeps the settings that have no control, validates typed text, opens lane tabs and marks
// settings flagged for a second glance.
//
// A page class:
//   class ReceivePanel : public modules::base::Base {
//   public:
//       ReceivePanel(wxWindow* notebook, const std::string& module_name) : Base(module_name) {
//           create_window(notebook);
//           do_layout();                                  // builders; handlers via handler()
//           lane_panel_class = lane_panel<ReceiveLanePanel>();
//           defaults = {{X0_HOST, "127.0.0.1"}, {X0_PORT, 9092}};
//       }
//   protected:
//       Keys init_ignored_tags() const override { return {X0_LANES, X0_OFFSET}; }
//       void do_init(const InitArgs& args) override { Base::do_init(args); /* own keys */ }
//   };
//
// Callers use only the entry points `init`, `to_xml` and `to_toml`; each fetches the page's own
// ignored keys and alternative forms from the virtual hooks and hands them to the virtual
// worker (`do_init`, `do_to_xml`, `do_to_toml`), so no caller can forget a page's lists.
#include <wx/bookctrl.h>
#include <wx/panel.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "helpers/consts.h"
#include "shared_ui/ui_methods.h"
#include "vorpel_helpers/log.h"
#include "vorpel_helpers/toml/document.h"
#include "vorpel_helpers/xml.h"

class wxComboBox;
class wxTimePickerCtrl;

namespace modules::base {

using Keys = std::vector<std::string>;
using TOMLTable = vorpel_helpers::toml::Table;
using Element = vorpel_helpers::xml::Element;
// Setting key -> value of its second_glance attribute.
using GlanceMap = std::map<std::string, std::string>;
// What a page hands a new lane panel as its second-glance flags: nothing, one text for every
// setting of the lane (the lane panel's init spreads it over its keys), or a map.
using LaneGlance = std::variant<std::monostate, std::string, GlanceMap>;

class Base;
// Makes a lane panel on the lane notebook; the name is its window name and its `name`.
using LanePanelFactory = std::function<Base*(wxWindow* lane_notebook, const std::string& name)>;

// A value a control cannot take; what `init` stops with.
class InitError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The arguments of `init`: one source (the element when given, else the table when given, else
// the page's defaults) and the keys the generic fill leaves to the page.
struct InitArgs {
    std::optional<Element> element{};       // form 4: the module element
    Keys ignored_tags{};                    // neither set nor kept
    std::optional<TOMLTable> data{};        // form 5: the module table
    std::vector<std::string> downstream{};  // form 5: downstream module names
};

// The configuration form (4 or 5) of the pages made while one lives on the GUI thread. A
// command that makes pages names the form of what it reads (an XML configuration: 4, a
// configuration set: 5), and the New box the form in use that it holds for the click, so a
// page never takes its form from the client's setting, which the alive poll changes between
// commands; a page makes its lane panels under its own form. A page made outside any scope
// takes the setting as it is then.
class PageForm {
  public:
    explicit PageForm(int form);
    ~PageForm();
    PageForm(const PageForm&) = delete;
    PageForm& operator=(const PageForm&) = delete;
    // The innermost scope's form, or nothing outside every scope.
    static std::optional<int> current();

  private:
    std::optional<int> outer_;
};

// While one lives on the GUI thread, the lines in which page writers tell what a document being
// built leaves out of it (`Base::tell_left_out`) are held here rather than logged: a document
// the user may still decline, or that may fail to be written or sent, tells of nothing it
// leaves out until it is made. Outside every scope such a line is logged at once.
class HeldLeftOut {
  public:
    // (logger name, line), in the order told.
    using Lines = std::vector<std::pair<std::string, std::string>>;

    HeldLeftOut();
    ~HeldLeftOut();
    HeldLeftOut(const HeldLeftOut&) = delete;
    HeldLeftOut& operator=(const HeldLeftOut&) = delete;

    // The lines held so far, taken out of the scope.
    Lines take() { return std::exchange(lines_, {}); }
    // Writes each line as a WARNING record of its logger.
    static void write(const Lines& lines);

  private:
    friend class Base;
    HeldLeftOut* outer_;
    Lines lines_;
};

class Base : public wxPanel, public shared_ui::ui_methods::LanesCheckboxOwner {
  public:
    // State only; a page with an empty name gets no page logger. The page is made for the
    // form of the innermost PageForm.
    explicit Base(std::string module_name);
    // Strips the handlers of the page logger (of this name only).
    ~Base() override;
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;

    // The page window on `parent`, with the module name as window name.
    void create_window(wxWindow* parent, long style = wxTAB_TRAVERSAL);

    // ------------------------------------------------------------ state read by other code
    std::string name;                               // module name, or lane panel name
    vorpel_helpers::log::Logger* logger = nullptr;  // the page logger; nullptr for no name
    wxWindow* ancestor = nullptr;                   // the main window
    std::set<std::string> downstream_modules;       // names of the downstream links
    TOMLTable unused_data;                          // table keys without a control, in order
    LanePanelFactory lane_panel_class;              // empty: the page has no lane tabs
    // Setting key -> default value. A default that is plainly a text ("COM5", "0123") keeps
    // a text entry's value a text in the module table; numbers and empty defaults, given as
    // numbers or as texts ("9092", ""), leave the value typed by trial.
    TOMLTable defaults;
    GlanceMap second_glance;                        // empty also for "no map"
    std::optional<std::string> second_glance_text;  // a lane's single flag, see LaneGlance
    int i_log_level = 20;
    // The conf name of the configuration-set document the module was read from; set by the
    // main window before init with a module table, nothing for a page made otherwise.
    std::optional<std::string> module_type;

    // Copies of the elements read without a control; written back by every to_xml.
    std::vector<Element> unused_tags() const;

    // The configuration form the page was made for, fixed for its life: it decides its
    // controls, how its text reads and what `init` expects. `to_xml` and `to_toml` write
    // either form.
    int form() const { return form_; }
    bool form_4() const { return form_ == 4; }

    // What the page holds that a document of `written_form` leaves out, by key as written in
    // its file: a page of form 5 written in form 4 loses the keys of its module table kept
    // without a control, a page of form 4 written in form 5 the elements kept without a control
    // (by tag, a prefix included). Nothing in the page's own form. A page holding more that a
    // form drops adds it.
    virtual Keys left_out_in(int written_form) const;

    // A printable name of the page's class, for log lines.
    virtual std::string class_name() const;

    void set_ancestor(wxWindow* main_window) { ancestor = main_window; }

    // Index of the first tab of `notebook` whose label is this page's label.
    std::optional<int> get_page_num(wxBookCtrlBase* notebook) const;

    // ------------------------------------------------------------ handlers for the builders
    // A change handler that calls a member of this page, e.g. handler(&Base::on_port_box).
    template <class Page>
    shared_ui::ui_methods::Handler handler(void (Page::*member)(wxCommandEvent&)) {
        Page* page = static_cast<Page*>(this);
        return [page, member](wxCommandEvent& event) { (page->*member)(event); };
    }

    // Validators: they colour the event's text control white (valid) or red (invalid).
    void on_ip_box(wxCommandEvent& event);
    void on_ip_box(wxCommandEvent& event, bool allow_empty);
    void on_int_box(wxCommandEvent& event);
    void on_port_box(wxCommandEvent& event);
    void on_str_box(wxCommandEvent& event);
    void on_float_box(wxCommandEvent& event);
    void on_list_box(wxCommandEvent& event);
    // Hooks for combo boxes and check boxes; empty here.
    virtual void on_combo_box(wxCommandEvent& event);
    virtual void on_check_box(wxCommandEvent& event);

    // ------------------------------------------------------------ lane tabs
    // A lane check box of the notebook `lane_modules` was clicked.
    void on_lanes_checkbox(wxCommandEvent& event) override;
    // The same for a lane notebook of another name.
    void toggle_lane_tab(wxCommandEvent& event, std::string_view notebook_name);
    void add_lane_tab(std::string_view notebook_name, std::string_view num,
                      const std::optional<TOMLTable>& panel_data = std::nullopt,
                      const LaneGlance& second_glance = {});
    void remove_lane_tab(std::string_view notebook_name, std::string_view num);
    // The lane number at the end of a lane panel's window name, or nothing (logged).
    std::optional<std::string> extract_lane_num(wxWindow* module);
    // A factory for lane_panel_class: the lane panel class takes (parent, name).
    template <class LanePanel>
    static LanePanelFactory lane_panel() {
        return [](wxWindow* parent, const std::string& panel_name) -> Base* {
            return new LanePanel(parent, panel_name);
        };
    }
    // Fills a lane panel right after add_lane_tab placed it; absent data means defaults.
    virtual void init_lane(const std::optional<TOMLTable>& ctrl_data);

    // ------------------------------------------------------------ second glance
    void save_second_glance(const std::string& tag,
                            const std::vector<std::pair<std::string, std::string>>& attributes);
    void add_second_glance(Element el, const std::string& tag) const;
    void mark_second_glance(wxBookCtrlBase* notebook, wxWindow* window, bool lane_ctrl = false);
    void unmark_second_glance(wxBookCtrlBase* notebook);

    // ------------------------------------------------------------ configuration forms
    // The entry points are final: a page that declared its own `to_xml(Element)` would only
    // hide this one, and callers holding a Base* would silently skip the page's own part. A
    // page overrides the workers below instead; the compiler refuses the mistake.
    // Fill from the page's defaults (a new module).
    virtual void init() final;
    // Fill from a module element (form 4).
    virtual void init(const Element& element) final;
    // Fill from a module table and the downstream names (form 5).
    virtual void init(const TOMLTable& data, const std::vector<std::string>& downstream) final;
    // Appends the page's children of the module element (after `name`) to `module_element`:
    // the settings, downstream_modules, then copies of the kept elements.
    virtual void to_xml(Element module_element) final;
    // A new module table: the kept keys, then the settings.
    virtual TOMLTable to_toml() final;

  protected:
    // The page's own lists for the entry points above; empty here.
    virtual Keys init_ignored_tags() const { return {}; }
    virtual Keys xml_alt_behaviour() const { return {}; }
    virtual Keys xml_ignored_tags() const { return {}; }
    virtual Keys toml_alt_behaviour() const { return {}; }
    virtual Keys toml_ignored_tags() const { return {}; }
    // Keys whose text entry is written to the module table as typed, never typed by trial:
    // credentials, addresses and serial ports that may look like numbers ("0123", "1").
    virtual Keys text_keys() const { return {}; }
    // Kept table keys that the page's writers fill again from the page in either form (the
    // tab's label here), so that no form loses them.
    virtual Keys kept_keys_rewritten() const;

    // The generic workers; an override calls them for everything that is not its own.
    virtual void do_init(const InitArgs& args);
    virtual void do_to_xml(Element module_element, const Keys& alt_behaviour,
                           const Keys& ignored_tags);
    virtual TOMLTable do_to_toml(const Keys& alt_behaviour, const Keys& ignored_tags);

    // The window named `key` below the page (the page itself not included), or nullptr.
    wxWindow* find_control(std::string_view key) const;
    // Sets one control from a value as the generic fill does (no value: nullopt).
    void set_control(wxWindow* control, const std::string& key,
                     const std::optional<vorpel_helpers::toml::Value>& value);
    // The page logger, or the main logger for a page without a name.
    vorpel_helpers::log::Logger& page_log() const;
    // A WARNING of the page logger saying what the document being written leaves out of the
    // page's module; held by the innermost HeldLeftOut, if any.
    void tell_left_out(const std::string& line) const;
    // Runs each text field's validator on the text it holds, so that an empty required field
    // that was never typed into shows red too.
    void recheck_text_fields();
    // The value read that its time picker or drop-down could not show, written back in the
    // control's place until the user changes the control; nullptr when none.
    const vorpel_helpers::toml::Value* held_value(const std::string& key) const;

  private:
    // The windows written by to_xml and to_toml: children of the page's group boxes.
    std::vector<wxWindow*> written_controls(const Keys& ignored_tags) const;
    void keep_element(const Element& element);
    // Key -> value to set, in order; no value for an element without text.
    using SettingValues =
        std::vector<std::pair<std::string, std::optional<vorpel_helpers::toml::Value>>>;
    void fill(const SettingValues& values, const Keys& ignored_tags, bool from_table);
    bool lane_guard();
    void set_time(wxTimePickerCtrl* picker, const std::string& key,
                  const std::optional<vorpel_helpers::toml::Value>& value);
    void set_combo(wxComboBox* combo, const std::string& key,
                   const std::optional<vorpel_helpers::toml::Value>& value);
    // Keeps `value` for the control's key until the user changes the control.
    void hold(wxWindow* control, const std::string& key, const vorpel_helpers::toml::Value& value);

    int form_;
    vorpel_helpers::xml::ElementTree kept_;  // owns the copies of unused_tags
    // Values read that their picker or drop-down cannot show, by key, until the user changes
    // the control.
    std::map<std::string, vorpel_helpers::toml::Value> held_values_;
    std::set<std::string> hold_releasers_;  // controls whose change drops their held value
};

}  // namespace modules::base
