#pragma once
// Widget factory of the settings windows: captioned input rows, group boxes, button rows, sizer
// presets and menu items. Every setting control is named after its configuration key and its
// caption `label_` + key, so generic code (the module page base) finds both by name.
#include <wx/combobox.h>
#include <wx/datetime.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/string.h>
#include <wx/validate.h>
#include <wx/window.h>

#include <functional>
#include <map>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class wxCheckBox;

namespace shared_ui::ui_methods {

// A change handler: receives the control's command event (the control is its event object).
using Handler = std::function<void(wxCommandEvent&)>;

inline constexpr char DEFAULT_TOOL_TIP[] = "Leave default unless you have a good reason not to.";

// ---------------------------------------------------------------- sizer flag presets
extern const wxSizerFlags sizer_flags;            // proportion 0, no border, expand
extern const wxSizerFlags sizer_flags_fill;       // proportion 1, no border, expand
extern const wxSizerFlags sizer_flags_border_5;   // 5 px all round, expand
extern const wxSizerFlags sizer_flags_border_10;  // 10 px all round, expand
extern const wxSizerFlags sizer_flags_label;      // 10 px left and top
extern const wxSizerFlags sizer_flags_data;       // proportion 1, 5 px left, right, top
extern const wxSizerFlags sizer_flags_data_10;    // proportion 1, 10 px left, right, top

// ---------------------------------------------------------------- captioned rows
// Every row is a horizontal sizer holding the caption (window name `label_` + tag) and then the
// control (window name tag), both children of the static box of `box`. Handlers are bound on
// `module` with the control's id, so the event reaches them with the control as its object.
// A row is not placed by its builder: the caller places it with add_sizers.

struct TextOptions {
    wxString tool_tip{};  // empty: DEFAULT_TOOL_TIP
    long style = 0;
    const wxValidator* validator = nullptr;  // nullptr: wxDefaultValidator
};
wxBoxSizer* make_text_ctrl(wxWindow* module, wxStaticBoxSizer* box, const wxString& name,
                           std::string_view tag, Handler handler = {},
                           const TextOptions& options = {});

// An integer `value` selects the item at that position, a text becomes the combo box's value.
using ComboValue = std::variant<std::monostate, int, wxString>;
struct ComboOptions {
    Handler handler_dropdown{};
    std::vector<wxString> choices{};
    long style = wxCB_READONLY;  // exactly wxTE_PROCESS_ENTER: Enter adds the typed text
    wxString tool_tip{};         // empty: none
    ComboValue value{};
    const wxValidator* validator = nullptr;
};
wxBoxSizer* make_combo_box(wxWindow* module, wxStaticBoxSizer* box, const wxString& name,
                           std::string_view tag, Handler handler = {},
                           const ComboOptions& options = {});

// A text value must be three colon-separated whole numbers (hours, minutes, seconds); any other
// number of parts is logged and ignored, parts out of range throw std::invalid_argument.
using TimeValue = std::variant<std::monostate, wxDateTime, wxString>;
struct TimeOptions {
    wxString tool_tip{};  // empty: none
    TimeValue value{};
    long style = 0;
    const wxValidator* validator = nullptr;
};
wxBoxSizer* make_time_picker(wxWindow* module, wxStaticBoxSizer* box, const wxString& name,
                             std::string_view tag, Handler handler = {},
                             const TimeOptions& options = {});

struct CheckOptions {
    bool no_static_text = false;  // the check box shows `name` itself; no caption window
    wxString tool_tip{};          // empty: none
    bool value = false;
    long style = 0;
    const wxValidator* validator = nullptr;
};
wxBoxSizer* make_check_box(wxWindow* module, wxStaticBoxSizer* box, const wxString& name,
                           std::string_view tag, Handler handler = {},
                           const CheckOptions& options = {});

// Entries for whole numbers and for decimal numbers; empty allowed. With `limited` the entry
// refuses values outside [minimum, maximum].
struct IntOptions {
    wxString tool_tip{};  // empty: DEFAULT_TOOL_TIP
    long style = 0;
    const wxValidator* validator = nullptr;  // nullptr: an integer validator
    std::optional<long long> minimum{}, maximum{};
    bool limited = false;
};
wxBoxSizer* make_int_ctrl(wxWindow* module, wxStaticBoxSizer* box, const wxString& name,
                          std::string_view tag, Handler handler = {},
                          const IntOptions& options = {});
struct NumOptions {
    wxString tool_tip{};  // empty: DEFAULT_TOOL_TIP
    long style = 0;
    const wxValidator* validator = nullptr;  // nullptr: a decimal validator
    int fraction_width = 0;
    std::optional<double> minimum{}, maximum{};
    bool limited = false;
};
wxBoxSizer* make_num_ctrl(wxWindow* module, wxStaticBoxSizer* box, const wxString& name,
                          std::string_view tag, Handler handler = {},
                          const NumOptions& options = {});
// A whole-number entry limited to 0..65535.
wxBoxSizer* make_port_ctrl(wxWindow* module, wxStaticBoxSizer* box, const wxString& name,
                           std::string_view tag, Handler handler = {},
                           const wxString& tool_tip = "Accepts a valid port.");

// A window whose lane check boxes are handled by its own `on_lanes_checkbox` (module pages).
class LanesCheckboxOwner {
  public:
    virtual ~LanesCheckboxOwner() = default;
    virtual void on_lanes_checkbox(wxCommandEvent& event) = 0;
};

// Adds to `box` one row of check boxes labelled and named first_lane..num_lanes (num_lanes is
// the last lane, not a count) and returns lane -> check box. Without `handler` the boxes go to
// `module`'s own on_lanes_checkbox; `module` must then be a LanesCheckboxOwner.
std::map<int, wxCheckBox*> make_checkbox_row(wxWindow* module, wxStaticBoxSizer* box,
                                             int first_lane, int num_lanes, Handler handler = {});

// Kept for old callers; they only warn.
[[deprecated("Use make_text_ctrl with style = wxTE_READONLY.")]] void make_read_only_text_ctrl(
    wxStaticBoxSizer* box, const wxString& name, std::string_view tag,
    const std::optional<wxString>& value = std::nullopt,
    std::source_location caller = std::source_location::current());
[[deprecated("Logging is done to the main logger.")]] void init(
    std::string_view logger_name, std::string_view logger_file,
    std::string_view logger_folder = "log",
    std::string_view logger_format =
        "%(asctime)s %(name)-6s %(levelname)-8s [%(filename)s: %(lineno)d] %(message)s",
    std::source_location caller = std::source_location::current());

// ---------------------------------------------------------------- boxes and stacking

// A vertical group box on `parent`; its static box carries `name` when it is not empty.
wxStaticBoxSizer* make_static_box(wxWindow* parent, const wxString& label,
                                  std::string_view name = {});

// Adds the rows to the box in order, then a 10-pixel spacer.
void add_sizers(wxStaticBoxSizer* box, const std::vector<wxSizer*>& sizers);

// Adds one more row (or column) of group boxes at the end of `parent`.
void add_group_boxes(wxSizer* parent, const std::vector<wxStaticBoxSizer*>& group_boxes,
                     int orientation = wxHORIZONTAL);

// Adds a group box at the end of the first row made by add_group_boxes on `parent`.
void append_group_box(wxSizer* parent, wxStaticBoxSizer* group_box);

// A button: its text and what a click calls (the arguments are bound into the function).
struct ButtonSpec {
    wxString label;
    std::function<void()> action;
};
// A row of buttons inside the static box of `box`, sharing the width; not yet placed.
wxBoxSizer* make_button_row(wxStaticBoxSizer* box, const std::vector<ButtonSpec>& buttons);

// The data control of a row (item 1; item 0 is the caption).
wxWindow* get_window(wxSizer* row);

// Appends a menu item and binds its menu event on `parent` to `handler`. With `id_dict` the
// item's id is stored under its text.
void add_menu_item(wxWindow* parent, wxMenu* file_menu, const wxString& name, Handler handler,
                   int item_id = wxID_ANY, bool checkable = false,
                   std::map<wxString, int>* id_dict = nullptr);

// Shows no item. On GTK, SetSelection(wxNOT_FOUND) resets a combo box's index but leaves its
// text, so the item chosen before would go on showing.
void select_none(wxComboBox& combo);

// Makes the combo box's accessible name (what a screen reader says of it) the text it shows,
// from now on. GTK names a combo box after its chosen item but keeps that name once no item is
// chosen, so a reader would go on hearing a value that is no longer shown.
void name_after_shown_text(wxComboBox& combo);

// Enter handler of editable combo boxes: adds the typed text as a new item when no item has
// exactly that text.
void update_combobox(wxCommandEvent& event);

// A modal message through the program's dialogs; the answer is ignored.
void show_dialog(wxWindow* parent, const wxString& message, const wxString& caption = "",
                 long style = 0);

// A titled grid of caption and window pairs; a window kind makes a window from a parent and
// a window name.
using WindowKind = std::function<wxWindow*(wxWindow* parent, const wxString& name)>;
std::vector<wxWindow*> make_grid(wxWindow* parent, wxSizer* sizer, const wxString& grid_name,
                                 const std::vector<std::pair<wxString, WindowKind>>& data,
                                 bool disabled = false);

}  // namespace shared_ui::ui_methods
