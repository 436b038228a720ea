#pragma once
// The two windows that decide the vehicle list's columns: the column chooser (which tags are
// shown, how many values of a multi-valued tag) and the tag editor (the Tags section of
// ovu.conf as text). Both are modeless frames without buttons; closing asks whether to save.
#include <wx/frame.h>

namespace ovu {
class ZelvoOv;
}

namespace frames::displayed_columns {

// The frames' style: a close box, no resize border, no minimise or maximise box.
inline constexpr long FRAME_STYLE = wxSYSTEM_MENU | wxCAPTION | wxCLOSE_BOX | wxCLIP_CHILDREN;

// Opens the column chooser, named "displayed_columns", from the Tags section just re-read and
// the counts held in memory. A settings fault is reported and no window opens.
void displayed_columns(ovu::ZelvoOv& ovu);

// Stores the chooser's ticks and counts into ovu.conf (read afresh) and, once that is saved,
// into the tag tables; rebuilds the vehicle list's columns and destroys `parent`. A settings
// fault is reported, nothing changes and the window stays open; returns false then.
bool update_shown_tags(wxWindow* parent, ovu::ZelvoOv& ovu);

// Opens the tag editor, named "available_tags", with one "key = value" line per key of Tags.
// A settings fault is reported and no window opens.
void edit_tags(ovu::ZelvoOv& ovu);

}  // namespace frames::displayed_columns
