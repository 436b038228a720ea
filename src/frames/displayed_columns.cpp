// The column chooser: one group box per tag group, a check box per tag and a count for each
// multi-valued tag.
#include "frames/displayed_columns.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frames/common.h"
#include "helpers/conf.h"
#include "helpers/consts.h"
#include "helpers/frame_rules.h"
#include "helpers/vehicle_tags.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/strings.h"
#include "shared_ui/ui_methods.h"
#include "vorpel_helpers/log.h"

namespace frames::displayed_columns {

namespace conf = helpers::conf;
namespace consts = helpers::consts;
namespace rules = helpers::frame_rules;
using shared_ui::from_wx;
using shared_ui::to_wx;

namespace {

vorpel_helpers::log::Logger& main_log() { return vorpel_helpers::log::get_logger(); }

// A group box under construction. Rows are gathered here first and put into the box once all tags
// are sorted, since tags of one group need not be neighbours in the table.
struct Group {
    std::string name;
    wxStaticBoxSizer* box = nullptr;
    std::vector<wxSizer*> rows;
};

// Finds the group or appends it, so boxes keep the order in which their first tags appear. The
// reference points into the vector: the next call may append, move the elements and leave it
// dangling, so use it before then.
Group& group_of(std::vector<Group>& groups, wxWindow* window, const std::string& name) {
    auto found =
        std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.name == name; });
    if (found != groups.end()) return *found;
    groups.push_back({name,
                      shared_ui::ui_methods::make_static_box(
                          window, to_wx(rules::group_box_label(name)), rules::group_box_name(name)),
                      {}});
    return groups.back();
}

// One row: the tag's check box, then its count when it is a multi-valued tag.
wxSizer* make_row(ovu::ZelvoOv& ovu, wxWindow* window, Group& group, const std::string& tag,
                  const std::string& name, bool shown) {
    wxBoxSizer* row = shared_ui::ui_methods::make_check_box(window, group.box, to_wx(name), tag, {},
                                                            {.no_static_text = true});
    // Relies on the check box being the row's first item; with a label in front the cast would
    // give null and the calls below would crash.
    auto* check = dynamic_cast<wxCheckBox*>(row->GetItem(std::size_t{0})->GetWindow());
    if (rules::is_fixed_tag(tag)) {
        // A disabled check box still reports its value, so a fixed tag is saved as "on". It gets
        // no count, even if it is listed as multi-valued.
        check->SetValue(true);
        check->Disable();
    } else if (helpers::vehicle_tags::lookup(ovu.multi_tags, tag) != nullptr) {
        const int count = helpers::vehicle_tags::count_of(tag, ovu.multi_tags);
        // The static box must be the parent, because update_shown_tags looks for controls among
        // the children of static boxes. It also recovers the tag from the name given here.
        auto* spin =
            new wxSpinCtrl(group.box->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition,
                           wxDefaultSize, wxSP_ARROW_KEYS, 0, helpers::vehicle_tags::MAX_COUNT,
                           rules::spin_value(count), to_wx("spin-" + tag));
        // A compact count, but never narrower than the toolkit draws one: GTK's spin control
        // needs room for its two arrow buttons, and cut below that it shows clipped and logs a
        // CRITICAL for each layout.
        const wxSize needed = spin->GetBestSize();
        // The larger of the two counts in each direction: a best size of 36x24 gives 40x30, one of
        // 90x34 stays 90x34.
        spin->SetMaxSize(wxSize(std::max(40, needed.x), std::max(30, needed.y)));
        row->Add(spin, wxSizerFlags().Border(wxTOP, 10));
    }
    check->SetValue(shown || rules::is_fixed_tag(tag));
    return row;
}

// Any answer but Yes discards the changes. After Yes the result needs no check: a failed save has
// been reported and has not destroyed the window, so it simply stays open with the user's choices.
void confirm_close(wxFrame* window, ovu::ZelvoOv& ovu) {
    const int answer = shared_ui::dialogs().message_box("Do you want to save your changes?", "Exit",
                                                        wxYES_NO | wxICON_QUESTION, window);
    if (answer == wxYES) {
        update_shown_tags(window, ovu);  // destroys the window once saved
        return;
    }
    window->Destroy();
}

// Replaces the value in place, so a known key keeps its position, and with it the order of the
// chooser's boxes and rows; an unknown key goes to the end.
template <class Table, class Value>
void set_entry(Table& table, const std::string& key, Value value) {
    for (auto& [k, v] : table)
        if (k == key) {
            v = std::move(value);
            return;
        }
    table.emplace_back(key, std::move(value));
}

}  // namespace

void displayed_columns(ovu::ZelvoOv& ovu) {
    try {
        // Done before the frame exists, so a fault leaves no half-built window behind.
        ovu.refresh_all_tags();
    } catch (const conf::SettingsError& error) {
        report_settings_error(&ovu, consts::CONF(), error);
        return;
    }
    auto* window = new wxFrame(&ovu, wxID_ANY, "List control configuration", wxDefaultPosition,
                               wxDefaultSize, FRAME_STYLE, "displayed_columns");
    set_program_icon(*window);
    // The reference to the main window stays valid because it is the frame's parent, and a parent
    // destroys its children before it is gone.
    window->Bind(wxEVT_CLOSE_WINDOW, [window, &ovu](wxCloseEvent&) { confirm_close(window, ovu); });

    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    auto* vertical = new wxBoxSizer(wxVERTICAL);
    std::vector<Group> groups;
    for (const auto& [tag, shown] : ovu.all_tags) {
        const auto parts = rules::split_tag(tag);
        // A skipped tag gets no control, so saving the chooser does not set its entry.
        if (!parts) {
            main_log().warning(tag +
                               " is not a valid tag. Value should follow the following format: "
                               "group-tag. Skipping.");
            continue;
        }
        Group& group = group_of(groups, window, parts->first);
        group.rows.push_back(make_row(ovu, window, group, tag, parts->second, shown));
    }
    std::vector<wxStaticBoxSizer*> boxes;
    for (Group& group : groups) {
        shared_ui::ui_methods::add_sizers(group.box, group.rows);
        boxes.push_back(group.box);
    }
    shared_ui::ui_methods::add_group_boxes(vertical, boxes);
    outer->Add(vertical);
    // Comes after all rows are in place: the frame takes its size from them, and without a resize
    // border the user could not enlarge it.
    window->SetSizerAndFit(outer);
    window->Show();
}

// Collects the choices twice in one pass, into a fresh copy of the settings and into two lists.
// The lists are applied to memory only after the copy is saved. `parent` has to be the chooser's
// frame, as its children are searched for the boxes.
bool update_shown_tags(wxWindow* parent, ovu::ZelvoOv& ovu) {
    std::vector<std::pair<std::string, bool>> shown;
    std::vector<std::pair<std::string, int>> counts;
    try {
        conf::SettingsDocument copy = conf::read_conf();
        conf::SectionView tags = copy.section("Tags");
        conf::SectionView multi = copy.section("Multi");
        for (wxWindow* child : parent->GetChildren()) {
            main_log().debug("Child of displayed_columns window: " + from_wx(child->GetName()));
            if (dynamic_cast<wxStaticBox*>(child) == nullptr) continue;
            for (wxWindow* control : child->GetChildren()) {
                const std::string name = from_wx(control->GetName());
                if (auto* check = dynamic_cast<wxCheckBox*>(control)) {
                    // The control's window name is the full tag and serves as the key; the visible
                    // label is only the part after the group.
                    tags.set(name, check->GetValue() ? "on" : "off");
                    shown.emplace_back(name, check->GetValue());
                } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(control)) {
                    // Cuts at the first hyphen only, as the tag has one of its own: "spin-a-b"
                    // gives position 4, and the text from 5 on is "a-b".
                    const std::string tag = name.substr(name.find('-') + 1);
                    multi.set(tag, std::to_string(spin->GetValue()));
                    counts.emplace_back(tag, spin->GetValue());
                }
            }
        }
        // Last in the try block: a fault up to here leaves the tag tables untouched.
        conf::save_conf(copy);
    } catch (const conf::SettingsError& error) {
        report_settings_error(parent, consts::CONF(), error);
        return false;
    }
    // Only a saved choice reaches the tables, so memory and file never disagree.
    for (const auto& [tag, on] : shown) set_entry(ovu.all_tags, tag, on);
    for (const auto& [tag, count] : counts) set_entry(ovu.multi_tags, tag, std::to_string(count));
    // Must follow both loops, as the columns are rebuilt from the tables they update.
    ovu.set_properties();
    // A frame is deleted later, from the event loop, so this is allowed inside its own close
    // handler.
    parent->Destroy();
    return true;
}

}  // namespace frames::displayed_columns
