#pragma once
// Menu commands that change the program's own settings in ovu.conf. Each reads the file anew,
// changes one key or section and saves the whole file at once. A file that cannot be read or
// saved is shown in a box; a check item then gets its old mark back and nothing else changes.
#include <wx/event.h>

#include <string>

#include "helpers/conf.h"

namespace ovu {

class ZelvoOv;

// "System IP": runs the System IP dialog, then stores the current address as default_ip,
// whatever the dialog's outcome.
void on_system_ip(ZelvoOv& ovu);

// The check items. `item_id` is the item's id in ZelvoOv::menu_id_dict; its mark, already
// toggled by the toolkit, is the choice to store.
// "Use GVIV default ports": stores gv4/gv3, then puts that port set into the running window.
void set_default_system_ports(ZelvoOv& ovu, wxCommandEvent& event, int item_id);
// "Use testing update channel": stores testing/stable for the next start.
void set_update_channel(ZelvoOv& ovu, wxCommandEvent& event, int item_id);
// The two "Automatically overwrite ..." items: a checked item removes the warning flag, an
// unchecked one sets it as a key without a value.
void enable_camera_warning(ZelvoOv& ovu, wxCommandEvent& event, int item_id);
void enable_countries_warning(ZelvoOv& ovu, wxCommandEvent& event, int item_id);

// Replaces section `key` of ovu.conf by `data` ("Reset ovu camera conf").
void update_section(ZelvoOv& ovu, const std::string& key, const helpers::conf::Table& data);

}  // namespace ovu
