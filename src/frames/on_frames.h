#pragma once
// The Options commands of the main window: the service IP with its remembered addresses and
// their site names, the three ports, the picture type and the story. Each shows one modal
// dialog; invalid input is only logged.
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/textdlg.h>

#include <optional>
#include <string>

namespace ovu {
class ZelvoOv;
}

namespace frames::on_frames {

// The service IP dialog: a prompt, an editable combo box of remembered entries
// "address (site name)", OK, Cancel and Remove.
class IPEntryDialog : public wxDialog {
  public:
    // `title` is the prompt above the combo box, `caption` the window title. The parent gives
    // the country table for site names.
    IPEntryDialog(ovu::ZelvoOv& parent, const wxString& title,
                  const wxString& caption = wxGetTextFromUserPromptStr);

    // Replaces the combo box's entries, in the given order.
    void SetItems(const std::vector<std::string>& items);
    // Shows "value (site name)": `cached` when it is a non-empty text, else the site name of
    // `value`. Throws helpers::frame_rules::SiteNameError for an address that cannot be named.
    void SetValue(const std::string& value, const std::optional<std::string>& cached = {});
    // The address part of the combo box's text.
    std::string GetValue() const;
    // Remove: forgets the selected entry's address in systems.conf at once and drops it from
    // the list.
    void DeleteValue();

    wxComboBox* input = nullptr;

  private:
    ovu::ZelvoOv& ovu_;
};

// The site name of `ip` by the main window's country table.
std::string system_from_ip(const ovu::ZelvoOv& ovu, const std::string& ip);

// "System IP": chooses the service address; a new one, or any while the service is silent,
// clears the vehicle list and restarts the alive poll.
void on_ip(ovu::ZelvoOv& ovu);
// "System ... port": `port_type` is the status_dict key, `port_index` its status bar field.
void on_port(ovu::ZelvoOv& ovu, const std::string& port_type, int port_index);
void on_picture_type(ovu::ZelvoOv& ovu);
void on_story(ovu::ZelvoOv& ovu);

}  // namespace frames::on_frames
