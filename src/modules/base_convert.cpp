// Base: filling the controls from the module element, the module table or the defaults, and
// writing them back into both forms.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dateevt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textentry.h>
#include <wx/timectrl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "helpers/validators.h"
#include "modules/base.h"
#include "shared_ui/find_window.h"
#include "shared_ui/strings.h"

namespace modules::base {

namespace consts = helpers::consts;
namespace toml = vorpel_helpers::toml;
namespace validators = helpers::validators;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

// The kinds of window the generic conversions know, tested in this order.
enum class Kind { CheckBox, TimePicker, ComboBox, CaptionOrButton, TextEntry, Other };

Kind kind_of(wxWindow* window) {
    if (dynamic_cast<wxCheckBox*>(window)) return Kind::CheckBox;
    if (dynamic_cast<wxTimePickerCtrl*>(window)) return Kind::TimePicker;
    if (dynamic_cast<wxComboBox*>(window)) return Kind::ComboBox;
    if (dynamic_cast<wxStaticText*>(window) || dynamic_cast<wxButton*>(window)) {
        return Kind::CaptionOrButton;
    }
    if (dynamic_cast<wxTextEntryBase*>(window)) return Kind::TextEntry;
    return Kind::Other;
}

// A window that can hold a setting's value.
bool holds_setting(wxWindow* window) {
    const Kind kind = kind_of(window);
    return kind != Kind::CaptionOrButton && kind != Kind::Other;
}

bool contains(const Keys& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Values that leave a check box unticked; every other value ticks it, the texts "false", "no"
// and "off" included: stored files and the service read a switch that way.
bool unticks(const std::optional<toml::Value>& value) {
    if (!value) return true;
    switch (value->type()) {
        case toml::Type::Boolean:
            return !value->as_bool();
        case toml::Type::Integer:
            return value->as_integer() == 0;
        case toml::Type::Float:
            return value->as_float() == 0.0;
        case toml::Type::String:
            return value->as_string().empty() || value->as_string() == "0";
        default:
            return false;
    }
}

std::string two_digits(int number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", number);
    return buffer;
}

// UTF-8 text -> code points and back, so that sorting keeps characters whole.
std::u32string code_points(const std::string& text) {
    const wxString wide = to_wx(text);
    std::u32string points;
    for (wxUniChar c : wide) points.push_back(static_cast<char32_t>(c.GetValue()));
    return points;
}

std::string from_code_points(const std::u32string& points) {
    wxString wide;
    for (char32_t c : points) wide += wxUniChar(static_cast<wxUint32>(c));
    return from_wx(wide);
}

// Combo rule for a value that is no item and no position: its elements sorted and joined;
// nothing for a value that has no such elements (a number, a boolean, a list of numbers).
std::optional<std::string> sorted_elements(const toml::Value& value) {
    if (value.is_string()) {
        std::u32string points = code_points(value.as_string());
        std::sort(points.begin(), points.end());
        return from_code_points(points);
    }
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> items;
    for (const toml::Value& item : value.as_array()) {
        if (!item.is_string()) return std::nullopt;
        items.push_back(item.as_string());
    }
    std::sort(items.begin(), items.end());
    std::string joined;
    for (const std::string& item : items) joined += item;
    return joined;
}

// Shows `text` in a combo box: an editable one shows any text, a read-only one selects the
// item that matches it regardless of letter case and otherwise stays as it was. False when the
// box cannot show it.
bool show_combo_text(wxComboBox* combo, const wxString& text) {
    if (combo->HasFlag(wxCB_READONLY)) {
        const int index = combo->FindString(text, false);
        if (index == wxNOT_FOUND) return false;
        combo->SetSelection(index);
    } else {
        combo->ChangeValue(text);
    }
    return true;
}

// Shows a value in a combo box by the combo rules; false when the box cannot show it.
bool show_combo_value(wxComboBox* combo, const std::string& key, const toml::Value& value) {
    const std::string text = validators::value_text(value);
    const bool free_text =
        key == consts::X0_TYP || key == consts::X0_PIC_TYPE || key == consts::X_CAM_TYPE;
    if (free_text || combo->FindString(to_wx(text), false) != wxNOT_FOUND) {
        return show_combo_text(combo, to_wx(text));
    }
    // A boss receive names a module (a name may be digits only); the aggregation page shows
    // its label once the pages exist.
    if (key == consts::X0_BOSS_RECEIVE) return true;
    if (validators::is_digits(text)) {
        const auto index = validators::parse_whole_number(text);
        if (!index || *index >= static_cast<std::int64_t>(combo->GetCount())) return false;
        combo->SetSelection(static_cast<int>(*index));
        return true;
    }
    const std::optional<std::string> sorted = sorted_elements(value);
    return sorted && show_combo_text(combo, to_wx(*sorted));
}

// What a time picker makes of a value: the time it shows, or why it cannot show it.
struct PickerTime {
    int hours = 0, minutes = 0, seconds = 0;
    std::string refusal;  // empty: the time is shown
    bool day_or_more = false;
};

PickerTime picker_time(const std::string& text) {
    PickerTime time;
    if (validators::is_digits(text)) {
        const auto total = validators::parse_whole_number(text);
        // The picker holds a time of day; a duration of a day or more does not fit.
        if (!total || *total >= 24 * 3600) {
            time.refusal = "a day or more";
            time.day_or_more = true;
            return time;
        }
        time.hours = static_cast<int>(*total / 3600);
        time.minutes = static_cast<int>((*total / 60) % 60);
        time.seconds = static_cast<int>(*total % 60);
        return time;
    }
    const std::size_t colon = text.find(':');
    const auto h = validators::parse_whole_number(text.substr(0, colon));
    const auto m = colon == std::string::npos
                       ? std::nullopt
                       : validators::parse_whole_number(text.substr(colon + 1));
    if (!h || !m) {
        time.refusal = "neither seconds nor hours and minutes joined by a colon";
    } else if (*h < 0 || *h > 23 || *m < 0 || *m > 59) {
        time.refusal = "not a time of day";
    } else {
        time.hours = static_cast<int>(*h);
        time.minutes = static_cast<int>(*m);
    }
    return time;
}

std::string shown_time(wxTimePickerCtrl* picker) {
    int h = 0, m = 0, s = 0;
    picker->GetTime(&h, &m, &s);
    return two_digits(h) + ":" + two_digits(m) + ":" + two_digits(s);
}

int whole_log_level(const toml::Value& value) {
    std::optional<std::int64_t> level;
    if (value.is_integer()) level = value.as_integer();
    // Only a float within the int range is cut toward zero; converting a larger one is undefined.
    if (value.is_float() && std::fabs(value.as_float()) < 2147483648.0) {
        level = static_cast<std::int64_t>(value.as_float());  // cut toward zero
    }
    if (value.is_string()) level = validators::parse_whole_number(value.as_string());
    if (!level || *level < INT32_MIN || *level > INT32_MAX) {
        throw InitError("The log level " + validators::value_text(value) +
                        " is not a whole number.");
    }
    return static_cast<int>(*level);
}

}  // namespace

// ---------------------------------------------------------------- entry points

void Base::init() { do_init({.ignored_tags = init_ignored_tags()}); }

void Base::init(const Element& element) {
    do_init({.element = element, .ignored_tags = init_ignored_tags()});
}

void Base::init(const TOMLTable& data, const std::vector<std::string>& downstream) {
    do_init({.ignored_tags = init_ignored_tags(), .data = data, .downstream = downstream});
}

void Base::to_xml(Element module_element) {
    do_to_xml(module_element, xml_alt_behaviour(), xml_ignored_tags());
}

TOMLTable Base::to_toml() { return do_to_toml(toml_alt_behaviour(), toml_ignored_tags()); }

void Base::init_lane(const std::optional<TOMLTable>& ctrl_data) {
    if (!ctrl_data) {
        init();
        return;
    }
    // One flag for the whole lane applies to each of its settings.
    if (second_glance_text) {
        for (const auto& entry : *ctrl_data) second_glance[entry.key] = *second_glance_text;
    }
    do_init({.ignored_tags = init_ignored_tags(), .data = *ctrl_data});
}

// ---------------------------------------------------------------- reading

void Base::do_init(const InitArgs& args) {
    SettingValues values;
    bool from_table = false;
    if (args.element) {
        for (const Element& child : args.element->children()) {
            const std::string tag = child.tag();
            if (tag == consts::X0_NAME || contains(args.ignored_tags, tag)) continue;
            wxWindow* control = find_control(tag);
            if (control != nullptr && holds_setting(control)) {
                std::optional<toml::Value> text;
                if (const auto child_text = child.text()) text = toml::Value(*child_text);
                auto same = std::find_if(values.begin(), values.end(),
                                         [&](const auto& entry) { return entry.first == tag; });
                if (same != values.end()) {
                    same->second = std::move(text);  // a repeated tag keeps the first place
                } else {
                    values.emplace_back(tag, std::move(text));
                }
                save_second_glance(tag, child.attributes());
            } else if (tag == consts::X0_DOWNSTREAM_MODULES) {
                downstream_modules.clear();
                for (const Element& link : child.children()) {
                    if (const auto link_name = link.text()) downstream_modules.insert(*link_name);
                }
            } else {
                page_log().debug("Adding " + tag + " to unused.");
                keep_element(child);
            }
        }
    } else if (args.data) {
        from_table = true;
        downstream_modules = {args.downstream.begin(), args.downstream.end()};
        for (const auto& entry : *args.data) values.emplace_back(entry.key, entry.value);
    } else {
        for (const auto& entry : defaults) values.emplace_back(entry.key, entry.value);
    }
    fill(values, args.ignored_tags, from_table);
}

void Base::fill(const SettingValues& values, const Keys& ignored_tags, bool from_table) {
    for (const auto& [key, value] : values) {
        if (key == consts::X0_NAME || contains(ignored_tags, key)) {
            page_log().debug("Ignoring " + key + ".");
            continue;
        }
        if (key == consts::MAIN_LOG_LEVEL && value) i_log_level = whole_log_level(*value);
        wxWindow* control = find_control(key);
        if (control == nullptr || !holds_setting(control)) {
            if (from_table && value) unused_data.set(key, *value);
            continue;
        }
        set_control(control, key, value);
    }
}

void Base::set_control(wxWindow* control, const std::string& key,
                       const std::optional<toml::Value>& value) {
    switch (kind_of(control)) {
        case Kind::CheckBox:
            static_cast<wxCheckBox*>(control)->SetValue(!unticks(value));
            return;
        case Kind::TimePicker:
            set_time(static_cast<wxTimePickerCtrl*>(control), key, value);
            return;
        case Kind::ComboBox:
            set_combo(static_cast<wxComboBox*>(control), key, value);
            return;
        case Kind::TextEntry:
            break;
        case Kind::CaptionOrButton:
        case Kind::Other:
            return;
    }
    auto* entry = dynamic_cast<wxTextEntryBase*>(control);
    if (!value) {
        entry->SetValue(wxString());
        page_log().warning("Empty value set to window " + key + ": None.");
        return;
    }
    entry->SetValue(to_wx(validators::value_text(*value)));  // runs the field's validator
    if (!second_glance.empty() && second_glance.count(key) != 0) {
        // A lane panel's mark also reaches its module page's tab.
        auto* notebook = dynamic_cast<wxBookCtrlBase*>(GetParent());
        const bool lane = notebook != nullptr && notebook->GetName() == consts::LANE_MODULES;
        mark_second_glance(notebook, control, lane);
    }
}

// A value the picker cannot show must not stop the page from loading, nor be lost by the next
// save: the picker keeps its time (its last second for a day or more), and the value as read is
// written back until the user changes the time.
void Base::set_time(wxTimePickerCtrl* picker, const std::string& key,
                    const std::optional<toml::Value>& value) {
    held_values_.erase(key);
    if (!value) {
        page_log().warning("The time picker " + key + " was given no time; it keeps " +
                           shown_time(picker) + ".");
        return;
    }
    const std::string text = validators::value_text(*value);
    const PickerTime time = picker_time(text);
    if (time.refusal.empty()) {
        picker->SetTime(time.hours, time.minutes, time.seconds);
        return;
    }
    if (time.day_or_more) picker->SetTime(23, 59, 59);
    hold(picker, key, *value);
    page_log().warning("The time picker " + key + " cannot show " + text + " (" + time.refusal +
                       "); it shows " + shown_time(picker) +
                       ", and the value is written back unchanged until the time is changed.");
}

// The same for a drop-down: a value that is none of its items, no position it has (a stored
// index beyond the list) or of a kind it cannot show keeps the box as it was, and the value as
// read is written back until the user picks an entry.
void Base::set_combo(wxComboBox* combo, const std::string& key,
                     const std::optional<toml::Value>& value) {
    held_values_.erase(key);
    if (!value) {
        show_combo_text(combo, "none");
        return;
    }
    if (show_combo_value(combo, key, *value)) return;
    hold(combo, key, *value);
    page_log().warning("Module " + name + ": the drop-down " + key + " cannot show " +
                       validators::value_text(*value) + "; it keeps showing \"" +
                       from_wx(combo->GetValue()) +
                       "\", and the value is written back unchanged until an entry is chosen.");
}

void Base::hold(wxWindow* control, const std::string& key, const toml::Value& value) {
    held_values_.insert_or_assign(key, value);
    if (!hold_releasers_.insert(key).second) return;
    // Bound on the control itself, so it runs before the page's own handler; it skips on. Only
    // the user's change raises these events: setting a control from code does not.
    if (dynamic_cast<wxTimePickerCtrl*>(control) != nullptr) {
        control->Bind(wxEVT_TIME_CHANGED, [this, key](wxDateEvent& event) {
            held_values_.erase(key);
            event.Skip();
        });
    } else {
        control->Bind(wxEVT_COMBOBOX, [this, key](wxCommandEvent& event) {
            held_values_.erase(key);
            event.Skip();
        });
    }
}

const toml::Value* Base::held_value(const std::string& key) const {
    const auto held = held_values_.find(key);
    return held == held_values_.end() ? nullptr : &held->second;
}

void Base::recheck_text_fields() {
    for (wxWindow* control : written_controls({})) {
        if (kind_of(control) != Kind::TextEntry) continue;
        auto* entry = dynamic_cast<wxTextEntryBase*>(control);
        // Setting the same text sends the change event, which runs the field's validator.
        entry->SetValue(entry->GetValue());
    }
}

// ---------------------------------------------------------------- writing

std::vector<wxWindow*> Base::written_controls(const Keys& ignored_tags) const {
    std::vector<wxWindow*> controls;
    for (wxWindow* child : GetChildren()) {
        if (dynamic_cast<wxStaticBox*>(child) == nullptr || child->GetName() == consts::X0_LANES) {
            continue;
        }
        for (wxWindow* control : child->GetChildren()) {
            const Kind kind = kind_of(control);
            if (kind == Kind::CaptionOrButton || kind == Kind::Other) continue;
            if (contains(ignored_tags, from_wx(control->GetName()))) continue;
            controls.push_back(control);
        }
    }
    return controls;
}

namespace {

// The window name of the module page whose label is `label`; the modules notebook holds them.
std::string module_named_by_label(wxWindow* page, const wxString& label) {
    auto* notebook = dynamic_cast<wxBookCtrlBase*>(page->GetParent());
    if (notebook == nullptr) {
        notebook = dynamic_cast<wxBookCtrlBase*>(
            shared_ui::find_window_by_name(wxGetTopLevelParent(page), helpers::consts::X_MODULES));
    }
    if (notebook != nullptr && !label.empty()) {
        for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
            wxWindow* other = notebook->GetPage(i);
            if (other->GetLabel() == label) return from_wx(other->GetName());
        }
    }
    throw std::runtime_error("No module is labelled \"" + from_wx(label) + "\", so the module " +
                             from_wx(page->GetName()) + " cannot name its boss receive module.");
}

std::string selected_position(wxComboBox* combo) {
    const int selection = combo->GetSelection();
    return std::to_string(selection == wxNOT_FOUND ? 0 : selection);
}

std::string combo_text(wxComboBox* combo) {
    const std::string text = from_wx(combo->GetValue());
    return text == "none" ? std::string() : text;
}

std::string hours_minutes(wxTimePickerCtrl* picker) {
    int h = 0, m = 0, s = 0;
    picker->GetTime(&h, &m, &s);
    return two_digits(h) + ":" + two_digits(m);
}

std::int64_t total_seconds(wxTimePickerCtrl* picker) {
    int h = 0, m = 0, s = 0;
    picker->GetTime(&h, &m, &s);
    return std::int64_t{h} * 3600 + m * 60 + s;
}

}  // namespace

void Base::do_to_xml(Element module_element, const Keys& alt_behaviour, const Keys& ignored_tags) {
    for (wxWindow* control : written_controls(ignored_tags)) {
        const std::string tag = from_wx(control->GetName());
        const bool alt = contains(alt_behaviour, tag);
        std::string text;
        switch (kind_of(control)) {
            case Kind::CheckBox:
                text = static_cast<wxCheckBox*>(control)->GetValue() ? "1" : "0";
                break;
            case Kind::TimePicker: {
                auto* picker = static_cast<wxTimePickerCtrl*>(control);
                if (const toml::Value* held = held_value(tag)) {
                    text = validators::value_text(*held);
                } else {
                    text = alt ? std::to_string(total_seconds(picker)) : hours_minutes(picker);
                }
                break;
            }
            case Kind::ComboBox: {
                auto* combo = static_cast<wxComboBox*>(control);
                if (const toml::Value* held = held_value(tag)) {
                    text = validators::value_text(*held);
                } else if (alt && tag == consts::X0_BOSS_RECEIVE) {
                    text = module_named_by_label(this, combo->GetValue());
                } else {
                    text = alt ? selected_position(combo) : combo_text(combo);
                }
                break;
            }
            default:
                text = from_wx(dynamic_cast<wxTextEntryBase*>(control)->GetValue());
                if (text.empty()) continue;  // an empty field writes no element
        }
        // An empty text is written as an empty element, <typ/>.
        Element element = module_element.append(
            tag, text.empty() ? std::nullopt : std::optional<std::string>(text));
        add_second_glance(element, tag);
    }
    if (!downstream_modules.empty()) {
        Element links = module_element.append(consts::X0_DOWNSTREAM_MODULES);
        for (const std::string& link : downstream_modules) {  // std::set: byte order
            links.append(consts::X1_DOWNSTREAM_MODULE, link);
        }
    }
    for (const Element& kept : unused_tags()) module_element.append_copy(kept);
}

Keys Base::kept_keys_rewritten() const { return {consts::ATTR_LABEL}; }

// Neither writer writes the other form's kept store: do_to_xml appends only the kept elements,
// do_to_toml starts from the kept table.
Keys Base::left_out_in(int written_form) const {
    if ((written_form == 4) == form_4()) return {};
    Keys lost;
    const auto add = [&lost](const std::string& key) {
        if (!contains(lost, key)) lost.push_back(key);
    };
    if (written_form == 4) {
        const Keys rewritten = kept_keys_rewritten();
        for (const auto& entry : unused_data)
            if (!contains(rewritten, entry.key)) add(entry.key);
    } else {
        for (const Element& kept : unused_tags()) add(kept.written_tag());
    }
    return lost;
}

TOMLTable Base::do_to_toml(const Keys& alt_behaviour, const Keys& ignored_tags) {
    TOMLTable table = unused_data;
    // A label read with the table may be stale after a rename; the page's label is current.
    if (table.contains(consts::ATTR_LABEL)) {
        const std::string label = from_wx(GetLabel());
        table.set(consts::ATTR_LABEL, label.empty() ? name : label);
    }
    for (wxWindow* control : written_controls(ignored_tags)) {
        const std::string key = from_wx(control->GetName());
        const bool alt = contains(alt_behaviour, key);
        switch (kind_of(control)) {
            case Kind::CheckBox:
                table.set(key, static_cast<wxCheckBox*>(control)->GetValue());
                break;
            case Kind::TimePicker: {
                auto* picker = static_cast<wxTimePickerCtrl*>(control);
                if (const toml::Value* held = held_value(key)) {
                    // A held text from a module element types as any typed text does.
                    table.set(key, held->is_string() ? validators::type_by_trial(held->as_string())
                                                     : *held);
                } else if (alt) {
                    table.set(key, total_seconds(picker));
                } else {
                    table.set(key, hours_minutes(picker));
                }
                break;
            }
            case Kind::ComboBox: {
                auto* combo = static_cast<wxComboBox*>(control);
                if (const toml::Value* held = held_value(key)) {
                    // As read: a drop-down writes texts, so a text from a module element stays
                    // one, and a number from a module table stays a number.
                    table.set(key, *held);
                } else {
                    table.set(key, alt ? selected_position(combo) : combo_text(combo));
                }
                break;
            }
            default: {
                const std::string text =
                    from_wx(dynamic_cast<wxTextEntryBase*>(control)->GetValue());
                if (text.empty()) break;
                // A text key, or a setting whose default is plainly a text, stays a text
                // ("0123" is no number).
                const toml::Value* default_value = defaults.find(key);
                if (contains(text_keys(), key) ||
                    (default_value != nullptr && validators::default_keeps_text(*default_value))) {
                    table.set(key, text);
                } else {
                    table.set(key, validators::type_by_trial(text));
                }
            }
        }
    }
    return table;
}

}  // namespace modules::base
