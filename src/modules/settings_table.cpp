/*
 * Turns a table of settings into the window content of a module page and into its default values.
 * lay_out() has build_boxes() create the group boxes and their rows, then places the boxes side by
 * side in a sizer set on the page. defaults_of() reads the same table without touching any window.
 * The caption ties rows to their box and is also how a page asks for another display order.
 * Malformed default times and unknown captions or controls end in an exception.
 */
#include "modules/settings_table.h"

#include <stdexcept>

#include "helpers/validators.h"
#include "shared_ui/ui_methods.h"

namespace modules::settings_table {

namespace ui = shared_ui::ui_methods;
namespace validators = helpers::validators;

namespace {

// A setting without a check leaves the handler empty, and the builders receive it that way.
wxSizer* make_row(Base& page, wxStaticBoxSizer* box, const Setting& s) {
    ui::Handler handler;
    if (s.check != nullptr) handler = page.handler(s.check);
    switch (s.control) {
        case Control::Text:
            return ui::make_text_ctrl(&page, box, s.caption, s.key, handler,
                                      {.tool_tip = s.tool_tip});
        case Control::Combo:
            return ui::make_combo_box(&page, box, s.caption, s.key, handler,
                                      {.choices = s.choices, .tool_tip = s.tool_tip});
        case Control::TimePicker: {
            ui::TimeOptions options{.tool_tip = s.tool_tip};
            // Only a setting with a default passes a start time; one that picker_start() cannot
            // read stops the building of the page.
            if (s.value) options.value = picker_start(*s.value);
            return ui::make_time_picker(&page, box, s.caption, s.key, handler, options);
        }
        case Control::CheckBox:
            return ui::make_check_box(&page, box, s.caption, s.key, handler,
                                      {.tool_tip = s.tool_tip});
    }
    throw std::logic_error("Unknown control of setting " + s.key + ".");
}

// The group boxes in the order they were made.
std::vector<wxStaticBoxSizer*> sizers(const Boxes& boxes) {
    std::vector<wxStaticBoxSizer*> out;
    for (const auto& [caption, sizer] : boxes) out.push_back(sizer);
    return out;
}

// The group box with this caption; a missing one is a programming error.
wxStaticBoxSizer* box(const Boxes& boxes, const std::string& caption) {
    for (const auto& [made_caption, sizer] : boxes) {
        if (made_caption == caption) return sizer;
    }
    throw std::logic_error("The page has no group box \"" + caption + "\".");
}

}  // namespace

// Each new caption triggers a scan that gathers all its rows, so a box's settings need not be
// adjacent. Rows with boxes A, B, A give box A with the first and third rows, then box B with the
// second.
Boxes build_boxes(Base& page, const std::vector<Setting>& settings) {
    Boxes boxes;
    for (std::size_t first = 0; first < settings.size(); ++first) {
        const std::string& caption = settings[first].box;
        bool made = false;
        for (const auto& [made_caption, sizer] : boxes) made = made || made_caption == caption;
        if (made) continue;
        wxStaticBoxSizer* group = ui::make_static_box(&page, caption);
        std::vector<wxSizer*> rows;
        // The scan can start at `first`, since an earlier row with this caption would already have
        // made the box.
        for (std::size_t i = first; i < settings.size(); ++i) {
            if (settings[i].box == caption) rows.push_back(make_row(page, group, settings[i]));
        }
        ui::add_sizers(group, rows);
        boxes.emplace_back(caption, group);
    }
    return boxes;
}

wxBoxSizer* lay_out(Base& page, const std::vector<Setting>& settings,
                    const std::vector<std::string>& shown_order) {
    auto* main = new wxBoxSizer(wxVERTICAL);
    const Boxes boxes = build_boxes(page, settings);
    std::vector<wxStaticBoxSizer*> row = sizers(boxes);
    // The boxes exist by now, so this order affects their placement and not their creation. It
    // should name every box once: one left out is never added to the main sizer, and a caption
    // without a box throws.
    if (!shown_order.empty()) {
        row.clear();
        for (const std::string& caption : shown_order) row.push_back(box(boxes, caption));
    }
    ui::add_group_boxes(main, row);
    page.SetSizer(main);
    page.Layout();
    return main;
}

base::TOMLTable defaults_of(const std::vector<Setting>& settings) {
    base::TOMLTable table;
    for (const Setting& s : settings) {
        // An empty string still counts as a default; only an unset value leaves the key out.
        if (s.value) table.append(s.key, *s.value);
    }
    return table;
}

// "5400" counts seconds and gives "01:30:00", while "7:30" is split at the colon and gives
// "07:30:00".
wxString picker_start(const std::string& value) {
    long long hours = 0, minutes = 0, seconds = 0;
    if (validators::is_digits(value)) {
        const auto total = validators::parse_whole_number(value);
        // The last second accepted is 86399, shown as 23:59:59; 86400 would already be the next
        // day.
        if (!total || *total >= 24 * 3600) {
            throw std::invalid_argument("The default time " + value + " is not within a day.");
        }
        hours = *total / 3600;
        minutes = (*total / 60) % 60;
        seconds = *total % 60;
    } else {
        const std::size_t colon = value.find(':');
        const auto h = validators::parse_whole_number(value.substr(0, colon));
        // A text without a colon has no minutes and is refused below as malformed.
        const auto m = colon == std::string::npos
                           ? std::nullopt
                           : validators::parse_whole_number(value.substr(colon + 1));
        if (!h || !m) throw std::invalid_argument("The default time " + value + " is malformed.");
        hours = *h;
        minutes = *m;
    }
    return wxString::Format("%02lld:%02lld:%02lld", hours, minutes, seconds);
}

}  // namespace modules::settings_table
