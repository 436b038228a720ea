#include "shared_ui/tab_squares.h"

#include <wx/image.h>
#include <wx/log.h>

#include <map>

#include "helpers/consts.h"
#include "shared_ui/strings.h"
#include "vorpel_helpers/log.h"

namespace shared_ui::tab_squares {

namespace consts = helpers::consts;

namespace {

// One tab square; a picture that cannot be read becomes a plain square of its colour, so a
// missing resource never leaves a tab without its mark. `read` tells whether the file served.
wxBitmap load_square(int state, const std::filesystem::path& path, bool& read) {
    wxImage image;
    {
        wxLogNull quiet;  // a missing file is handled here, not shown to the user
        image.LoadFile(to_wx(path.string()), wxBITMAP_TYPE_JPEG);
    }
    read = image.IsOk();
    if (!read) {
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

// A square read once per picture file: every lane notebook of a large configuration wants the
// same three. A picture that could not be read is tried (and logged) again next time.
wxBitmap square(int state, const std::filesystem::path& path) {
    static std::map<std::filesystem::path, wxBitmap> squares;
    if (const auto found = squares.find(path); found != squares.end()) return found->second;
    bool read = false;
    wxBitmap bitmap = load_square(state, path, read);
    if (read) squares.emplace(path, bitmap);
    return bitmap;
}

}  // namespace

wxImageList* make_tab_squares() {
    auto* squares = new wxImageList(SQUARE_SIDE, SQUARE_SIDE);
    for (const auto& [state, path] : consts::SQUARES()) squares->Add(square(state, path));
    return squares;
}

}  // namespace shared_ui::tab_squares
