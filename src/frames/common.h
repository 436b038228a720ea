#pragma once
// What every small window of the main window needs: the program icon, and the command boundary
// for faults of the own settings files (logged in the main log and shown in a message box
// naming the file and the reason).
#include <wx/toplevel.h>

#include <filesystem>

#include "helpers/conf.h"

namespace frames {

// Gives the window the program icon; a picture that cannot be read leaves it without one.
void set_program_icon(wxTopLevelWindow& window);

void report_settings_error(wxWindow* parent, const std::filesystem::path& file,
                           const helpers::conf::SettingsError& error);

}  // namespace frames
