#pragma once
// The 16 x 16 tab squares (green, yellow, red) of the modules notebook and of lane notebooks.
#include <wx/imaglist.h>

namespace shared_ui::tab_squares {

inline constexpr int SQUARE_SIDE = 16;

// A new image list with the squares in the order of helpers::consts::SQUARES(). A picture
// that cannot be read is logged at ERROR and becomes a plain square of its colour, so a
// missing resource never leaves a tab without its mark. The caller owns the list.
wxImageList* make_tab_squares();

}  // namespace shared_ui::tab_squares
