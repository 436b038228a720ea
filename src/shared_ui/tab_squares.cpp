#include "shared_ui/tab_squares.h"

#include <wx/image.h>
#include <wx/log.h>

#include "helpers/consts.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace shared_ui::tab_squares {

namespace consts = helpers::consts;

namespace {

// One tab square; a picture that cannot be read becomes a plain square of its colour, so a
// missing resource never leaves a tab without its mark.
wxBitmap load_square(int state, const std::filesystem::path& path) {
    wxImage image;
    {
        wxLogNull quiet;  // a missing file is handled here, not shown to the user
        image.LoadFile(to_wx(path.string()), wxBITMAP_TYPE_JPEG);
    }
    if (!image.IsOk()) {
        vorpel_helpers::log::get_logger().error("The tab square " + path.string() +
                                                " cannot be read.");
        const wxColour colour = state == consts::TAB_GREEN    ? *wxGREEN
                                : state == consts::TAB_YELLOW ? *wxYELLOW
                                                              : *wxRED;
        image.Create(SQUARE_SIDE, SQUARE_SIDE);
        image.SetRGB(wxRect(0, 0, SQUARE_SIDE, SQUARE_SIDE), colour.Red(), colour.Green(),
                     colour.Blue());
    }
    if (image.GetWidth() != SQUARE_SIDE || image.GetHeight() != SQUARE_SIDE) {
        image.Rescale(SQUARE_SIDE, SQUARE_SIDE);
    }
    return wxBitmap(image);
}

}  // namespace

wxImageList* make_tab_squares() {
    auto* squares = new wxImageList(SQUARE_SIDE, SQUARE_SIDE);
    for (const auto& [state, path] : consts::SQUARES()) squares->Add(load_square(state, path));
    return squares;
}

}  // namespace shared_ui::tab_squares
