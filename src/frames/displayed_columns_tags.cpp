// The tag editor: the Tags section of ovu.conf as "key = value" lines.
#include <wx/textctrl.h>

#include <string>

#include "frames/common.h"
#include "frames/displayed_columns.h"
#include "helpers/conf.h"
#include "helpers/consts.h"
#include "helpers/frame_rules.h"
#include "ovu/zelvo_ov.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace frames::displayed_columns {

namespace conf = helpers::conf;
namespace consts = helpers::consts;
namespace rules = helpers::frame_rules;

namespace {

// Saves the editor's lines as the Tags section of ovu.conf as it is now, so what other commands
// saved meanwhile stays; false when the file cannot be used.
bool save_tags(wxWindow* window, const std::string& text) {
    const rules::TagLines lines = rules::parse_tag_lines(text);
    for (const auto& warning : lines.warnings) vorpel_helpers::log::get_logger().warning(warning);
    conf::Table tags;
    for (const auto& [key, value] : lines.tags) tags.emplace_back(key, value);
    try {
        conf::SettingsDocument current = conf::read_conf();
        current.replace_section("Tags", tags);
        conf::save_conf(current);
    } catch (const conf::SettingsError& error) {
        report_settings_error(window, consts::CONF(), error);
        return false;
    }
    return true;
}

void confirm_close(wxFrame* window, wxTextCtrl* text, ovu::ZelvoOv& ovu) {
    const int answer = shared_ui::dialogs().message_box("Do you want to save your changes?", "Exit",
                                                        wxYES_NO | wxICON_QUESTION, window);
    if (answer == wxYES) {
        // A failed save keeps the window open, so the typed text is not lost.
        if (!save_tags(window, shared_ui::from_wx(text->GetValue()))) return;
        try {
            ovu.refresh_all_tags();
        } catch (const conf::SettingsError& error) {
            report_settings_error(window, consts::CONF(), error);
        }
        ovu.set_properties();
    }
    window->Destroy();
}

}  // namespace

void edit_tags(ovu::ZelvoOv& ovu) {
    std::string text;
    try {
        text = rules::tags_text(conf::read_conf().section("Tags").items());
    } catch (const conf::SettingsError& error) {
        report_settings_error(&ovu, consts::CONF(), error);
        return;
    }
    auto* window = new wxFrame(&ovu, wxID_ANY, "Add or remove Tags", wxDefaultPosition,
                               wxDefaultSize, FRAME_STYLE, "available_tags");
    set_program_icon(*window);
    // The only child of the frame, so it fills the client area without a sizer.
    auto* edit = new wxTextCtrl(window, wxID_ANY, shared_ui::to_wx(text), wxDefaultPosition,
                                wxDefaultSize, wxTE_MULTILINE, wxDefaultValidator, "tags_edit");
    window->Bind(wxEVT_CLOSE_WINDOW,
                 [window, edit, &ovu](wxCloseEvent&) { confirm_close(window, edit, ovu); });
    window->Show();
}

}  // namespace frames::displayed_columns
