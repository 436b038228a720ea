#pragma once
// The About box: icon, name and version, what the program was built with, the changelog link
// and one contact link per author role.
#include <wx/window.h>

#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "helpers/consts.h"

namespace shared_ui::about {

// Builds a new modeless About box as a child of `app`, shows it and returns at once. Throws
// std::runtime_error when the icon file cannot be read as an image.
void about(wxWindow* app, const std::string& name, const std::string& changelog_url,
           const std::string& version, const std::string& icon,
           std::span<const helpers::consts::Contact> authors);

// Deprecated: only reports that it does nothing.
void init(std::string_view logger_name, std::string_view logger_file,
          std::string_view logger_folder = "log",
          std::string_view logger_format =
              "%(asctime)s %(name)-6s %(levelname)-8s [%(filename)s: %(lineno)d] %(message)s",
          std::source_location caller = std::source_location::current());

// The three lines of the About box's text block.
std::string about_text(const std::string& name, const std::string& version);

// Height of the About picture for an image of w x h scaled to 50 pixels wide: h / w * 50 in
// floating point, truncated (at least 1 pixel).
int picture_height(int w, int h);

// The pre-filled mail message for `address`, joined as it stands (nothing escaped).
std::string mail_text(const std::string& address, const std::string& name,
                      const std::string& version);

// The name of the operating system the program runs on ("Windows", "Linux", ...).
std::string os_name();

}  // namespace shared_ui::about
