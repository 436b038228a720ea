#include "shared_ui/tab_squares.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <filesystem>
#include <memory>

#include "helpers/consts.h"
#include "support/test_paths.h"

namespace {

namespace consts = helpers::consts;
namespace fs = std::filesystem;

wxColour centre_of(const wxImageList& list, int index) {
    const wxImage image = list.GetBitmap(index).ConvertToImage();
    return {image.GetRed(8, 8), image.GetGreen(8, 8), image.GetBlue(8, 8)};
}

void write_square(const fs::path& path, const wxColour& colour) {
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), colour.Red(), colour.Green(), colour.Blue());
    ASSERT_TRUE(image.SaveFile(path.string(), wxBITMAP_TYPE_JPEG));
}

// Every lane notebook asks for the squares: each picture is read from disk once, while one that
// could not be read is tried again.
TEST(TabSquares, EachPictureIsReadOnceAndAFailedOneAgain) {
    wxInitAllImageHandlers();
    ovu_test::TempDir dir;
    const fs::path res = dir / consts::DIR_RESOURCES;
    fs::create_directories(res);
    write_square(res / "square_green.jpg", *wxBLUE);
    write_square(res / "square_red.jpg", *wxBLUE);  // no yellow picture yet
    consts::init(dir.path());
    struct Restore {
        ~Restore() { consts::init(ovu_test::build_dir()); }
    } restore;
    const std::unique_ptr<wxImageList> first(shared_ui::tab_squares::make_tab_squares());
    ASSERT_EQ(first->GetImageCount(), 3);
    EXPECT_EQ(centre_of(*first, consts::TAB_YELLOW), *wxYELLOW);  // the plain stand-in

    write_square(res / "square_green.jpg", *wxBLACK);
    write_square(res / "square_yellow.jpg", *wxBLUE);
    const std::unique_ptr<wxImageList> second(shared_ui::tab_squares::make_tab_squares());
    ASSERT_EQ(second->GetImageCount(), 3);
    const auto blue = [](const wxColour& c) { return c.Blue() > 200 && c.Red() < 60; };
    EXPECT_TRUE(blue(centre_of(*second, consts::TAB_GREEN)));   // as first read
    EXPECT_TRUE(blue(centre_of(*second, consts::TAB_YELLOW)));  // read now
}

}  // namespace
