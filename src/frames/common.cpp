#include "frames/common.h"

#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>

#include <string>

#include "helpers/consts.h"
#include "shared_ui/dialogs.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace frames {

void set_program_icon(wxTopLevelWindow& window) {
    wxImage image;
    {
        wxLogNull quiet;  // a missing icon is no reason for a log window
        image.LoadFile(shared_ui::to_wx(helpers::consts::ICON().string()), wxBITMAP_TYPE_PNG);
    }
    if (!image.IsOk()) {
        vorpel_helpers::log::get_logger().warning(
            "The program icon " + helpers::consts::ICON().string() + " could not be read.");
        return;
    }
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    window.SetIcon(icon);
}

void report_settings_error(wxWindow* parent, const std::filesystem::path& file,
                           const helpers::conf::SettingsError& error) {
    std::string text = error.what();
    // Not every fault names its file (a missing section does not); the user needs to know it.
    if (text.find(file.string()) == std::string::npos)
        text = "The settings file " + file.string() + " cannot be used: " + text;
    vorpel_helpers::log::get_logger().error(text);
    shared_ui::dialogs().message_box(shared_ui::to_wx(text), "Settings file error",
                                     wxOK | wxICON_ERROR, parent);
}

}  // namespace frames
