#pragma once
// The lanes filter window: the lanes whose vehicles the live vehicle list shows. The filter
// lives in the shared state (the stream thread reads it) until the program ends.
#include <wx/frame.h>

namespace ovu {
class ZelvoOv;
}

namespace frames::filter {

// Opens a filter window showing the filter in force; every call opens another one.
void filter_by(ovu::ZelvoOv& ovu);

// Confirm: the window's text becomes the filter (a blank text removes it); destroys `frame`.
void update_filter(ovu::ZelvoOv& ovu, wxFrame& frame);

}  // namespace frames::filter
