#pragma once
// The choices of the Global box's "Update channel:" combo: the update server's list of the
// service's update channels, asked once while the main window is built.
#include <wx/window.h>

#include <string>
#include <vector>

#include "helpers/update_http.h"

namespace ovu::channel_list {

// Where the list is asked for; tests point it at their own server.
struct Source {
    std::string base_url;  // scheme and host of the update server; empty: do not ask
    helpers::update_http::Limits limits;
};

// The source of a running program: "https://" + the update host, 2 s limits.
Source default_source();
// The source in force.
Source& source();

// The channel list. A server that cannot be reached is shown in a "Connection Error" box over
// `parent`; any other failure is logged. Both give the fallback list.
std::vector<std::string> update_channels(wxWindow* parent);

}  // namespace ovu::channel_list
