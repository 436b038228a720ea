#pragma once
// A module page's settings as data: one row per setting (group box, key, caption, control, tool
// tip, check, choices, default), from which the page's boxes, its rows and its defaults are
// made. Pages list their settings once, in creation order, so the layout, the defaults and what
// the writers visit cannot drift apart.
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/string.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "modules/base.h"

namespace modules::settings_table {

using base::Base;

enum class Control { Text, Combo, TimePicker, CheckBox };

// A change handler of the page: a validator of Base or a page's own hook.
using Check = void (Base::*)(wxCommandEvent&);

// The overloaded validator taken with its one-argument form.
inline constexpr Check on_ip_box = static_cast<Check>(&Base::on_ip_box);

struct Setting {
    std::string box;   // caption of the group box
    std::string key;   // window name and configuration key
    wxString caption;  // the row's caption, as shown
    Control control = Control::Text;
    Check check = nullptr;               // none: no handler is bound
    wxString tool_tip{};                 // empty: the builder's (text fields: the standing one)
    std::vector<wxString> choices{};     // a combo box's entries (read-only)
    std::optional<std::string> value{};  // the default, as text; none: no default
};

using Boxes = std::vector<std::pair<std::string, wxStaticBoxSizer*>>;

// Makes each group box of `settings` on `page`, in the order of its first setting, with its rows
// in table order. A time picker starts at its default (a count of seconds or "HH:MM"), so a
// document that lacks the key leaves that time rather than the time of day of building.
Boxes build_boxes(Base& page, const std::vector<Setting>& settings);

// The page's layout: a vertical main sizer, set on the page, holding one row of the group boxes
// of `settings`, shown in `shown_order` (captions) or else in the order they were made. Returns
// the main sizer, for a page that places more below the row.
wxBoxSizer* lay_out(Base& page, const std::vector<Setting>& settings,
                    const std::vector<std::string>& shown_order = {});

// The page's defaults: key -> default text, in table order, for the settings that have one.
base::TOMLTable defaults_of(const std::vector<Setting>& settings);

// "HH:MM:SS" of a default time: digits only count seconds, else "hours:minutes".
wxString picker_start(const std::string& value);

}  // namespace modules::settings_table
