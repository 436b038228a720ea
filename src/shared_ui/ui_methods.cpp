/*
 * Builds a page's forms from wxWidgets parts: captioned controls in group boxes, buttons, lane
 * check boxes, menu items and grids. A captioned row's maker creates the control inside the group
 * box, gives it its starting value and binds the caller's handler last, so the starting value does
 * not reach that handler. Such handlers sit on the page, filtered by control id, because command
 * events climb from a control through its parents. Callers stack the returned rows with
 * add_sizers, place the boxes with add_group_boxes, and get a control back from its row with
 * get_window. Parent windows and sizers own what is made here.
 */
#include "shared_ui/ui_methods.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dateevt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/valnum.h>

#include <stdexcept>

#include "helpers/validators.h"
#include "shared_ui/as_typed.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace shared_ui::ui_methods {

namespace log = vorpel_helpers::log;

// The number given to wxSizerFlags is the share of spare room along the sizer's direction: 0 keeps
// an item at its own size, 1 lets it take what is left. In a caption row the caption has 0 and the
// control 1, so the control takes the remaining width.
const wxSizerFlags sizer_flags = wxSizerFlags(0).Expand();
const wxSizerFlags sizer_flags_fill = wxSizerFlags(1).Expand();
const wxSizerFlags sizer_flags_border_5 = wxSizerFlags(0).Border(wxALL, 5).Expand();
const wxSizerFlags sizer_flags_border_10 = wxSizerFlags(0).Border(wxALL, 10).Expand();
const wxSizerFlags sizer_flags_label = wxSizerFlags(0).Border(wxLEFT | wxTOP, 10);
const wxSizerFlags sizer_flags_data = wxSizerFlags(1).Border(wxLEFT | wxRIGHT | wxTOP, 5);
const wxSizerFlags sizer_flags_data_10 = wxSizerFlags(1).Border(wxLEFT | wxRIGHT | wxTOP, 10);

namespace {

// The result refers to the caller's validator or to the toolkit's global one. The control clones
// it during construction, so a caller's validator need not outlive the call that makes the row.
const wxValidator& validator_or_default(const wxValidator* validator) {
    return validator != nullptr ? *validator : wxDefaultValidator;
}

wxString caption_name(std::string_view tag) { return "label_" + to_wx(tag); }

// A row of caption and control; the caption is made after the control, as the control's
// construction may already have set its tool tip.
wxBoxSizer* caption_row(wxStaticBoxSizer* box, const wxString& name, std::string_view tag,
                        wxWindow* control, const wxSizerFlags& control_flags) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Made without automatic resizing, which would measure the text once more right before
    // the initial size does (a large share of making a page); resizing is switched on again
    // for later label changes ("TCP Host:" to "HTTP Host:").
    auto* caption =
        new wxStaticText(box->GetStaticBox(), wxID_ANY, as_typed(name), wxDefaultPosition,
                         wxDefaultSize, wxST_NO_AUTORESIZE, caption_name(tag));
    caption->SetWindowStyleFlag(caption->GetWindowStyleFlag() & ~wxST_NO_AUTORESIZE);
    row->Add(caption, sizer_flags_label);
    // The control must stay the second item of the row, as get_window reads it by that position.
    row->Add(control, control_flags);
    return row;
}

// A group box that is given no room inside its own border and label is laid out at its least
// size instead. When a page has too little room (a short modules pane), the sizer gives the last
// boxes what is left, down to nothing; such a box lies past the page's edge, which hides it. A
// box of no size is left out of the toolkit's layout until the window is laid out again for
// some other reason (a command's wait for the service disables the windows); GTK then lays the
// box's rows out in negative room and logs a critical. A box that is only narrower or shorter
// than it would like keeps the size it is given, as its rows can still be seen.
class GroupBoxSizer : public wxStaticBoxSizer {
  public:
    using wxStaticBoxSizer::wxStaticBoxSizer;

    // Works by enlarging m_size for the length of the base class call, which places the box and
    // its rows from that member.
    void RepositionChildren(const wxSize& least) override {
        int top = 0;
        int other = 0;
        m_staticBox->GetBordersForSizer(&top, &other);
        const wxSize given = m_size;
        // The width loses the side border twice, the height the label side once and the other
        // border once. With top 20 and other 5, a box given 10 x 100 has 10 - 2 * 5 = 0 pixels of
        // inner width and is enlarged, while one given 11 x 26 keeps its size. IncTo raises a
        // dimension that is below `least` and never shrinks one.
        if (m_size.x <= 2 * other || m_size.y <= top + other) m_size.IncTo(least);
        wxStaticBoxSizer::RepositionChildren(least);
        // The given size is put back so that the sizer goes on reporting what its parent allotted,
        // not the enlarged size used for placing the box.
        m_size = given;
    }
};

// The control must be a descendant of `module`, or its events never climb there. The id keeps
// apart the many controls whose events arrive at the same page; an empty handler binds nothing.
template <class Event>
void bind_if(wxWindow* module, const wxEventTypeTag<Event>& type, const Handler& handler,
             wxWindow* control) {
    if (handler) module->Bind(type, handler, control->GetId());
}

// Text rows, and the number and port rows built on them, always get a tool tip this way; the other
// row makers leave the control without one when the option is empty.
void set_default_tool_tip(wxWindow* control, const wxString& tool_tip) {
    control->SetToolTip(tool_tip.empty() ? wxString(DEFAULT_TOOL_TIP) : tool_tip);
}

// Hours, minutes and seconds checked before they reach the toolkit, which asserts on them.
void set_time(wxTimePickerCtrl* picker, long hours, long minutes, long seconds) {
    // The accepted range runs from 0:0:0 to 23:59:59, so 24:00:00 and a leap second such as
    // 23:59:60 throw. The check also makes the narrowing to int below lossless.
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) {
        throw std::invalid_argument("The time " + std::to_string(hours) + ":" +
                                    std::to_string(minutes) + ":" + std::to_string(seconds) +
                                    " is not a time of day.");
    }
    picker->SetTime(static_cast<int>(hours), static_cast<int>(minutes), static_cast<int>(seconds));
}

// Two kinds of bad text end differently. "8:30" has two parts, so it is logged and the picker
// keeps the time it shows; "8:xx:00" has three parts but one is no number, so it throws. "8:30:00"
// becomes 8, 30 and 0 and goes through the range check of set_time.
void apply_time_text(wxTimePickerCtrl* picker, const wxString& text) {
    // The '\0' turns off wxSplit's escape character, which is a backslash by default and would
    // keep a colon after it from splitting.
    const wxArrayString parts = wxSplit(text, ':', '\0');
    if (parts.size() != 3) {
        log::get_logger().warning(
            "You must pass 3 colon separated values to TimeCtrl. Value ignored.");
        return;
    }
    long numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const auto number = helpers::validators::parse_whole_number(from_wx(parts[i]));
        if (!number) {
            throw std::invalid_argument("The time \"" + from_wx(text) +
                                        "\" is not made of three whole numbers of a time of day.");
        }
        numbers[i] = static_cast<long>(*number);
    }
    set_time(picker, numbers[0], numbers[1], numbers[2]);
}

// The position comes in as an argument because one taken here would name this helper instead of
// the code that still makes the deprecated call.
void deprecation_warning(std::string_view text, const std::source_location& caller) {
    log::get_logger().warning(text, caller);
}

}  // namespace

wxBoxSizer* make_text_ctrl(wxWindow* module, wxStaticBoxSizer* box, const wxString& name,
                           std::string_view tag, Handler handler, const TextOptions& options) {
    auto* control = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, options.style,
                                   validator_or_default(options.validator), to_wx(tag));
    set_default_tool_tip(control, options.tool_tip);
    wxBoxSizer* row = caption_row(box, name, tag, control, sizer_flags_data);
    // wxEVT_TEXT also comes when code calls SetValue on the control; ChangeValue sets the text
    // without calling the handler.
    bind_if(module, wxEVT_TEXT, handler, control);
    return row;
}

wxBoxSizer* make_combo_box(wxWindow* module, wxStaticBoxSizer* box, const wxString& name,
                           std::string_view tag, Handler handler, const ComboOptions& options) {
    wxArrayString choices;
    for (const wxString& choice : options.choices) choices.Add(choice);
    auto* combo = new wxComboBox(box->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition,
                                 wxDefaultSize, choices, options.style,
                                 validator_or_default(options.validator), to_wx(tag));
    if (!options.tool_tip.empty()) combo->SetToolTip(options.tool_tip);
    // The value is either an item's index or a text; with neither, the combo box starts empty. For
    // three choices the indexes 0 to 2 pass, while 3 and -1 throw, so wxNOT_FOUND cannot be used
    // here to ask for no selection.
    if (const int* index = std::get_if<int>(&options.value)) {
        if (*index < 0 || *index >= static_cast<int>(combo->GetCount())) {
            throw std::out_of_range("The combo box \"" + std::string(tag) + "\" has no item " +
                                    std::to_string(*index) + ".");
        }
        combo->SetSelection(*index);
    } else if (const wxString* text = std::get_if<wxString>(&options.value)) {
        combo->SetValue(*text);
    }
    wxBoxSizer* row = caption_row(box, name, tag, combo, sizer_flags_data);
    // Only a combo box made for typing new items (this exact style) learns them on Enter.
    if (options.style == wxTE_PROCESS_ENTER) combo->Bind(wxEVT_TEXT_ENTER, &update_combobox);
    bind_if(module, wxEVT_COMBOBOX, handler, combo);
    bind_if(module, wxEVT_COMBOBOX_DROPDOWN, options.handler_dropdown, combo);
    return row;
}

wxBoxSizer* make_time_picker(wxWindow* module, wxStaticBoxSizer* box, const wxString& name,
                             std::string_view tag, Handler handler, const TimeOptions& options) {
    // An invalid starting time makes the picker show the current time, which is what stays when
    // the options carry no value or apply_time_text ignores a text.
    auto* picker = new wxTimePickerCtrl(box->GetStaticBox(), wxID_ANY, wxDefaultDateTime,
                                        wxDefaultPosition, wxDefaultSize, options.style,
                                        validator_or_default(options.validator), to_wx(tag));
    if (!options.tool_tip.empty()) picker->SetToolTip(options.tool_tip);
    if (const wxDateTime* when = std::get_if<wxDateTime>(&options.value)) {
        if (!when->IsValid()) {
            throw std::invalid_argument("The time picker \"" + std::string(tag) +
                                        "\" cannot show an invalid time.");
        }
        picker->SetValue(*when);
    } else if (const wxString* text = std::get_if<wxString>(&options.value)) {
        apply_time_text(picker, *text);
    }
    wxBoxSizer* row = caption_row(box, name, tag, picker, sizer_flags_data);
    // wxDateEvent derives from wxCommandEvent, so the common handler type can take it and the
    // event climbs to the page like the others.
    if (handler) module->Bind(wxEVT_TIME_CHANGED, handler, picker->GetId());
    return row;
}

wxBoxSizer* make_check_box(wxWindow* module, wxStaticBoxSizer* box, const wxString& name,
                           std::string_view tag, Handler handler, const CheckOptions& options) {
    auto* check = new wxCheckBox(box->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition,
                                 wxDefaultSize, options.style,
                                 validator_or_default(options.validator), to_wx(tag));
    if (!options.tool_tip.empty()) check->SetToolTip(options.tool_tip);
    check->SetValue(options.value);
    wxBoxSizer* row = nullptr;
    // Here the check box carries the text itself and is the row's sole item, so get_window throws
    // for such a row. In the other branch the box has no label of its own and the caption stands
    // before it.
    if (options.no_static_text) {
        check->SetLabel(as_typed(name));
        row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(check, sizer_flags_data_10);
    } else {
        row = caption_row(box, name, tag, check, sizer_flags_data_10);
    }
    bind_if(module, wxEVT_CHECKBOX, handler, check);
    return row;
}

namespace {

// A text row whose entry checks numbers as they are typed, within the bounds when limited.
template <class Options, class NumberValidator>
wxBoxSizer* number_row(wxWindow* module, wxStaticBoxSizer* box, const wxString& name,
                       std::string_view tag, Handler handler, const Options& options,
                       NumberValidator numbers) {
    // Bounds count only when `limited` is set; a minimum or maximum without it is ignored. A
    // validator in the options replaces `numbers` altogether, and the bounds with it.
    if (options.limited) {
        if (options.minimum) numbers.SetMin(*options.minimum);
        if (options.maximum) numbers.SetMax(*options.maximum);
    }
    // The control takes a copy of the validator.
    return make_text_ctrl(module, box, name, tag, std::move(handler),
                          {.tool_tip = options.tool_tip,
                           .style = options.style,
                           .validator = options.validator ? options.validator : &numbers});
}

}  // namespace

wxBoxSizer* make_int_ctrl(wxWindow* module, wxStaticBoxSizer* box, const wxString& name,
                          std::string_view tag, Handler handler, const IntOptions& options) {
    // The null pointer means that no variable is tied to the validator: it filters what is typed,
    // and the value has to be read from the control's text.
    return number_row(module, box, name, tag, std::move(handler), options,
                      wxIntegerValidator<long long>(nullptr, wxNUM_VAL_DEFAULT));
}

wxBoxSizer* make_num_ctrl(wxWindow* module, wxStaticBoxSizer* box, const wxString& name,
                          std::string_view tag, Handler handler, const NumOptions& options) {
    return number_row(
        module, box, name, tag, std::move(handler), options,
        wxFloatingPointValidator<double>(options.fraction_width, nullptr, wxNUM_VAL_DEFAULT));
}

wxBoxSizer* make_port_ctrl(wxWindow* module, wxStaticBoxSizer* box, const wxString& name,
                           std::string_view tag, Handler handler, const wxString& tool_tip) {
    // `limited` has to be set along with the bounds, or number_row would drop them. The bounds are
    // the range of a 16-bit port number, with 0 allowed.
    return make_int_ctrl(module, box, name, tag, std::move(handler),
                         {.tool_tip = tool_tip, .minimum = 0, .maximum = 65535, .limited = true});
}

std::map<int, wxCheckBox*> make_checkbox_row(wxWindow* module, wxStaticBoxSizer* box,
                                             int first_lane, int num_lanes, Handler handler) {
    if (!handler) {
        // The cast goes from the window to an interface beside it, so it succeeds only if the
        // page's class derives from both.
        auto* owner = dynamic_cast<LanesCheckboxOwner*>(module);
        if (owner == nullptr) {
            throw std::logic_error("Lane check boxes need a handler or a page that handles them.");
        }
        // The captured pointer is the page itself, and the binding that holds it lives in that
        // same page, so it does not outlast its target.
        handler = [owner](wxCommandEvent& event) { owner->on_lanes_checkbox(event); };
    }
    std::map<int, wxCheckBox*> lanes;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // `num_lanes` is the last lane's number, not a count: 2 and 4 give lanes 2, 3 and 4. A first
    // lane beyond it gives an empty row and an empty map.
    for (int lane = first_lane; lane <= num_lanes; ++lane) {
        const wxString number = wxString::Format("%d", lane);
        auto* check = new wxCheckBox(box->GetStaticBox(), wxID_ANY, number, wxDefaultPosition,
                                     wxDefaultSize, 0, wxDefaultValidator, number);
        lanes[lane] = check;
        row->Add(check, sizer_flags_border_10);
        module->Bind(wxEVT_CHECKBOX, handler, check->GetId());
    }
    // Unlike the other row makers, this one adds its row to the box itself, so the caller must not
    // pass it to add_sizers; the map gives access to the check boxes instead.
    box->Add(row);
    return lanes;
}

void make_read_only_text_ctrl(wxStaticBoxSizer*, const wxString&, std::string_view,
                              const std::optional<wxString>&, std::source_location caller) {
    deprecation_warning(
        "This function has been deprecated and does nothing. Use make_text_ctrl with style = "
        "wx.TE_READONLY.",
        caller);
}

void init(std::string_view, std::string_view, std::string_view, std::string_view,
          std::source_location caller) {
    deprecation_warning(
        "This function has been deprecated and does nothing. Logging is done to logging's root "
        "logger.",
        caller);
}

wxStaticBoxSizer* make_static_box(wxWindow* parent, const wxString& label, std::string_view name) {
    // A window name can be given only by making the static box first, as the sizer's own
    // constructor takes just a parent and a label. Both ways return a GroupBoxSizer, so both get
    // its handling of boxes without room.
    if (!name.empty()) {
        auto* box = new wxStaticBox(parent, wxID_ANY, as_typed(label), wxDefaultPosition,
                                    wxDefaultSize, 0, to_wx(name));
        return new GroupBoxSizer(box, wxVERTICAL);
    }
    return new GroupBoxSizer(wxVERTICAL, parent, as_typed(label));
}

void add_sizers(wxStaticBoxSizer* box, const std::vector<wxSizer*>& sizers) {
    for (wxSizer* sizer : sizers) box->Add(sizer, sizer_flags);
    // The row flags for captions and controls have no bottom border, so this spacer keeps the last
    // row off the box's edge. A second call for the same box adds its rows below the spacer.
    box->AddSpacer(10);
}

void add_group_boxes(wxSizer* parent, const std::vector<wxStaticBoxSizer*>& group_boxes,
                     int orientation) {
    // The boxes go into a sizer of their own, which append_group_box later looks for as the first
    // item of `parent`; add this row before anything else if boxes are to join it.
    auto* row = new wxBoxSizer(orientation);
    for (wxStaticBoxSizer* group_box : group_boxes) row->Add(group_box, sizer_flags_border_10);
    parent->Add(row, sizer_flags);
}

void append_group_box(wxSizer* parent, wxStaticBoxSizer* group_box) {
    // The index is typed because a plain 0 could also mean a null window or sizer pointer in
    // GetItem's overloads.
    wxSizerItem* first = parent->GetItemCount() > 0 ? parent->GetItem(size_t{0}) : nullptr;
    if (first == nullptr || first->GetSizer() == nullptr) {
        throw std::logic_error("A group box can only join a row made by add_group_boxes.");
    }
    // Adding does not lay the window out again; on a page already shown, the caller has to do
    // that.
    first->GetSizer()->Add(group_box, sizer_flags_border_10);
}

wxBoxSizer* make_button_row(wxStaticBoxSizer* box, const std::vector<ButtonSpec>& buttons) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (const ButtonSpec& spec : buttons) {
        auto* button = new wxButton(box->GetStaticBox(), wxID_ANY, as_typed(spec.label));
        row->Add(button, sizer_flags_data);
        // The action is copied into the button's binding, so the list of specs may go away after
        // this call. It is called without a check, so a spec needs a callable action.
        button->Bind(wxEVT_BUTTON, [action = spec.action](wxCommandEvent&) { action(); });
    }
    return row;
}

wxWindow* get_window(wxSizer* row) {
    // A labelled check box made without static text has a one-item row and ends up here.
    if (row->GetItemCount() < 2) throw std::logic_error("A row holds a caption and a control.");
    return row->GetItem(size_t{1})->GetWindow();
}

void add_menu_item(wxWindow* parent, wxMenu* file_menu, const wxString& name, Handler handler,
                   int item_id, bool checkable, std::map<wxString, int>* id_dict) {
    wxMenuItem* item =
        checkable ? file_menu->AppendCheckItem(item_id, name) : file_menu->Append(item_id, name);
    // The id is read back from the item because wxID_ANY makes the toolkit choose one; `item_id`
    // itself would then match every menu event.
    if (handler) parent->Bind(wxEVT_MENU, std::move(handler), item->GetId());
    // A name used twice keeps the id of the later item.
    if (id_dict != nullptr) (*id_dict)[name] = item->GetId();
}

void select_none(wxComboBox& combo) {
    // Clearing the selection is not enough: text that was typed and matches no item has no
    // selection, and would stay in the entry.
    combo.SetSelection(wxNOT_FOUND);
    // No text event: nothing was chosen.
    combo.ChangeValue(wxString());
}

namespace {

// Runs after GTK has put the chosen item's text into the entry, and on every edit of the entry.
void name_from_entry(GtkComboBox* combo, gpointer) {
    // A combo box without an entry has another kind of child, and its accessible name becomes
    // empty. The text belongs to the entry and must not be freed.
    GtkWidget* entry = gtk_bin_get_child(GTK_BIN(combo));
    const char* text =
        entry != nullptr && GTK_IS_ENTRY(entry) ? gtk_entry_get_text(GTK_ENTRY(entry)) : nullptr;
    if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(combo)))
        atk_object_set_name(accessible, text != nullptr ? text : "");
}

}  // namespace

void name_after_shown_text(wxComboBox& combo) {
    GtkWidget* widget = combo.GetHandle();
    if (widget == nullptr || !GTK_IS_COMBO_BOX(widget)) return;
    g_signal_connect(widget, "changed", G_CALLBACK(&name_from_entry), nullptr);
    // The signal reports later changes only, so the text already shown is taken over by this
    // direct call.
    name_from_entry(GTK_COMBO_BOX(widget), nullptr);
}

void update_combobox(wxCommandEvent& event) {
    auto* combo = dynamic_cast<wxComboBox*>(event.GetEventObject());
    if (combo == nullptr) return;
    const wxString text = combo->GetValue();
    // The search is case-sensitive, so "Lane" is added beside "lane", while typing "lane" again
    // adds nothing.
    if (combo->FindString(text, true) == wxNOT_FOUND) combo->Append(text);
}

void show_dialog(wxWindow* parent, const wxString& message, const wxString& caption, long style) {
    dialogs().message_box(message, caption, style, parent);
}

std::vector<wxWindow*> make_grid(wxWindow* parent, wxSizer* sizer, const wxString& grid_name,
                                 const std::vector<std::pair<wxString, WindowKind>>& data,
                                 bool disabled) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, parent, as_typed(grid_name));
    sizer->Add(box, wxSizerFlags(0).Expand());
    auto* grid = new wxGridSizer(static_cast<int>(data.size()), 2, 0, 20);
    box->Add(grid);
    // Window names join the grid's name and the first word of the caption: grid "Lane Data" with
    // caption "Port number" gives "lane_data_port". Captions of one grid that share a first word
    // therefore share a window name.
    wxString name_part = grid_name.Lower();
    name_part.Replace(" ", "_");
    std::vector<wxWindow*> windows;
    for (const auto& [caption, kind] : data) {
        grid->Add(new wxStaticText(parent, wxID_ANY, as_typed(caption)));
        const wxString first_word = caption.BeforeFirst(' ').Lower();
        wxWindow* window = kind(parent, name_part + "_" + first_word);
        windows.push_back(window);
        grid->Add(window);
        // This greys out the control and leaves its caption as it is.
        if (disabled) window->Disable();
    }
    return windows;
}

}  // namespace shared_ui::ui_methods
