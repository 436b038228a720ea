// The graph canvas: hit tests that prefer boxes, loops, drawing order and a paint.
#include "shared_ui/shape_canvas.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "support/gui_test.h"

namespace {

using namespace shared_ui::shape_canvas;

// Supplies a canvas with an empty diagram. The frame is never shown: hit tests need only the
// shapes' coordinates, and painting goes into a bitmap.
class ShapeCanvasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "t");
        canvas = new ShapeCanvas(frame, wxID_ANY, wxDefaultPosition, wxSize(300, 100), 0, "graph");
        canvas->SetDiagram(std::make_unique<Diagram>());
    }
    void TearDown() override {
        frame->Destroy();
        ovu_test::pump_events();
    }
    // Adds a 40x20 box centred on (x, y), so one at (150, 50) covers 130 to 170 across and 40 to
    // 60 down. The diagram owns the box; the returned pointer is only for looking at it.
    RectangleShape* add_box(const std::string& name, double x, double y) {
        auto box = std::make_unique<RectangleShape>(40, 20);
        box->SetRegionName(name);
        box->AddText(name);
        box->SetX(x);
        box->SetY(y);
        return canvas->GetDiagram()->AddShape(std::move(box));
    }
    LineShape* add_line(RectangleShape* from, RectangleShape* to) {
        auto line = std::make_unique<LineShape>();
        line->SetCanvas(canvas);
        line->AddArrow(ARROW_ARROW);
        line->MakeLineControlPoints(2);
        // The boxes are linked through the raw pointer before ownership moves to the diagram.
        // Moving the unique_ptr leaves the line at the same address, so the link stays valid.
        from->AddLine(line.get(), to);
        return canvas->GetDiagram()->AddShape(std::move(line));
    }
    wxFrame* frame = nullptr;
    ShapeCanvas* canvas = nullptr;
};

TEST_F(ShapeCanvasTest, FindShapePrefersBoxesToTheLinesCrossingThem) {
    auto* a = add_box("A", 30, 50);
    auto* b = add_box("B", 150, 50);
    auto* c = add_box("C", 270, 50);
    auto* across = add_line(a, c);  // runs straight through B
    auto* loop = add_line(b, b);
    EXPECT_EQ(canvas->GetDiagram()->GetShapeList().size(), 5u);
    EXPECT_EQ(canvas->FindShape(150, 50), b);
    // x = 90 lies in the gap between A, which ends at 50, and B, which starts at 130. The line
    // runs at y = 50, so 52 is 2 pixels off and hits, while 56 is 6 off and misses.
    EXPECT_EQ(canvas->FindShape(90, 52), across);  // within 3 pixels of the line
    EXPECT_EQ(canvas->FindShape(90, 56), nullptr);
    EXPECT_EQ(canvas->FindShape(10, 95), nullptr);
    EXPECT_EQ(across->GetFrom(), a);
    EXPECT_EQ(across->GetTo(), c);
    // The loop of a self-link sits over B's upper right corner.
    EXPECT_EQ(canvas->FindShape(170 + 6, 40), loop);
    // Hidden shapes stay in the diagram but can no longer be hit.
    canvas->GetDiagram()->ShowAll(false);
    EXPECT_EQ(canvas->FindShape(150, 50), nullptr);
    canvas->GetDiagram()->DeleteAllShapes();
    EXPECT_TRUE(canvas->GetDiagram()->GetShapeList().empty());
}

TEST_F(ShapeCanvasTest, PaintsBoxesWithTheirBrushAndClearsTheRest) {
    auto* a = add_box("A", 50, 50);
    a->SetBrush(*wxRED_BRUSH);
    auto* b = add_box("B", 150, 50);
    add_line(a, b);
    auto* empty = canvas->GetDiagram()->AddShape(std::make_unique<RectangleShape>(0, 0));
    empty->SetX(250);  // a box of no size paints without trouble
    wxBitmap bitmap(300, 100);
    {
        // The inner scope ends the memory DC, which releases the bitmap before it is converted to
        // an image. The black fill makes the white pixel checked below proof that Paint cleared
        // the background itself.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        canvas->Paint(dc);
    }
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(wxColour(image.GetRed(35, 45), image.GetGreen(35, 45), image.GetBlue(35, 45)),
              *wxRED);
    EXPECT_EQ(wxColour(image.GetRed(5, 5), image.GetGreen(5, 5), image.GetBlue(5, 5)), *wxWHITE);
    // The arrow between the boxes is drawn in its pen's colour (black by default).
    EXPECT_EQ(image.GetRed(100, 50), 0);
}

}  // namespace
