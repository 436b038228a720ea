#include "shared_ui/shape_canvas.h"

#include <wx/dcclient.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>

#include "shared_ui/strings.h"

namespace shared_ui::shape_canvas {

namespace geo = helpers::shape_geometry;

namespace {

constexpr double HIT_TOLERANCE = 3;
constexpr double ARROW_LENGTH = 10;
constexpr double ARROW_HALF_WIDTH = 4;

wxPoint to_point(geo::Point p) {
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

// Pixel coordinates are rounded; NaN or huge values (never from a sane layout) are clamped so a
// conversion can never overflow.
int pixel(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
}

}  // namespace

void RectangleShape::AddLine(LineShape* line, RectangleShape* other) { line->SetEnds(this, other); }

void RectangleShape::Draw(wxDC& dc, const Measure& extents) const {
    const wxRect rect(pixel(x_ - width_ / 2), pixel(y_ - height_ / 2), pixel(width_),
                      pixel(height_));
    dc.SetPen(GetPen());
    dc.SetBrush(GetBrush());
    dc.DrawRoundedRectangle(rect, corner_radius_);
    if (lines_.empty() || rect.width <= 0 || rect.height <= 0) return;

    // The text lines stand centred in the box; what does not fit is clipped at its border.
    wxDCClipper clip(dc, rect);
    dc.SetTextForeground(*wxBLACK);
    const int line_height = extents(dc, "Xg").y;
    // Drawn through the graphics context where there is one: the DC's own DrawText measures
    // every text once more for its bounding box, which doubles the cost of a paint.
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (gc != nullptr) gc->SetFont(dc.GetFont(), *wxBLACK);
    const int total = line_height * static_cast<int>(lines_.size());
    int y = rect.y + (rect.height - total) / 2;
    for (const auto& line : lines_) {
        // A line wholly outside the box would be clipped away anyway.
        if (y + line_height > rect.y && y < rect.y + rect.height) {
            const wxString text = to_wx(line);
            const wxSize extent = extents(dc, text);
            const int x = rect.x + (rect.width - extent.x) / 2;
            if (gc != nullptr)
                gc->DrawText(text, x, y);
            else
                dc.DrawText(text, x, y);
        }
        y += line_height;
    }
}

bool RectangleShape::HitTest(double x, double y, double tolerance) const {
    return geo::hits_box(box(), {x, y}, tolerance);
}

void LineShape::Draw(wxDC& dc, const Measure&) const {
    if (from_ == nullptr || to_ == nullptr) return;
    dc.SetPen(GetPen());
    if (from_ == to_) {
        const geo::Loop loop = geo::self_loop(from_->box());
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawCircle(to_point(loop.centre), pixel(loop.radius));
        if (!arrow_) return;
        // The head sits where the loop comes back down onto the box's top edge.
        const geo::Point tip{loop.centre.x - loop.radius, from_->GetY() - from_->GetHeight() / 2};
        const auto head =
            geo::arrow_head({tip.x, tip.y - loop.radius}, tip, ARROW_LENGTH, ARROW_HALF_WIDTH);
        const wxPoint points[] = {to_point(head[0]), to_point(head[1]), to_point(head[2])};
        dc.SetBrush(GetBrush());
        dc.DrawPolygon(3, points);
        return;
    }
    const geo::Segment segment = geo::arrow_between(from_->box(), to_->box());
    dc.DrawLine(to_point(segment.from), to_point(segment.to));
    if (!arrow_) return;
    const auto head = geo::arrow_head(segment.from, segment.to, ARROW_LENGTH, ARROW_HALF_WIDTH);
    const wxPoint points[] = {to_point(head[0]), to_point(head[1]), to_point(head[2])};
    dc.SetBrush(GetBrush());
    dc.DrawPolygon(3, points);
}

bool LineShape::HitTest(double x, double y, double tolerance) const {
    if (from_ == nullptr || to_ == nullptr) return false;
    if (from_ == to_) return geo::hits_loop(geo::self_loop(from_->box()), {x, y}, tolerance);
    return geo::hits_segment(geo::arrow_between(from_->box(), to_->box()), {x, y}, tolerance);
}

void Diagram::ShowAll(bool shown) {
    for (auto& shape : shapes_) shape->Show(shown);
}

std::vector<Shape*> Diagram::GetShapeList() const {
    std::vector<Shape*> list;
    list.reserve(shapes_.size());
    for (const auto& shape : shapes_) list.push_back(shape.get());
    return list;
}

void Diagram::Redraw(wxDC& dc, const Shape::Measure& extents) const {
    for (const auto& shape : shapes_)
        if (shape->IsShown()) shape->Draw(dc, extents);
}

void Diagram::Redraw(wxDC& dc) const {
    Redraw(dc, [](wxDC& on, const wxString& text) { return on.GetTextExtent(text); });
}

ShapeCanvas::ShapeCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, const wxString& name)
    : wxWindow(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name) {
    SetBackgroundColour(*wxWHITE);
    SetBackgroundStyle(wxBG_STYLE_PAINT);  // the paint handler clears the whole window itself
    Bind(wxEVT_PAINT, &ShapeCanvas::on_paint, this);
}

void ShapeCanvas::SetDiagram(std::unique_ptr<Diagram> diagram) {
    diagram_ = std::move(diagram);
    if (diagram_) diagram_->SetCanvas(this);
}

Shape* ShapeCanvas::FindShape(double x, double y) const {
    if (!diagram_) return nullptr;
    const auto shapes = diagram_->GetShapeList();
    // Boxes win over the lines that run across them.
    for (Shape* shape : shapes)
        if (shape->IsShown() && dynamic_cast<RectangleShape*>(shape) && shape->HitTest(x, y, 0))
            return shape;
    for (Shape* shape : shapes)
        if (shape->IsShown() && dynamic_cast<LineShape*>(shape) &&
            shape->HitTest(x, y, HIT_TOLERANCE))
            return shape;
    return nullptr;
}

wxSize ShapeCanvas::measure(wxDC& dc, const wxString& text) const {
    constexpr std::size_t most_kept = 10000;  // texts of renamed modules pile up otherwise
    if (!extents_font_.IsOk() || dc.GetFont() != extents_font_ || extents_.size() > most_kept) {
        extents_.clear();
        extents_font_ = dc.GetFont();
    }
    const std::string key = from_wx(text);
    if (const auto found = extents_.find(key); found != extents_.end()) return found->second;
    const wxSize extent = dc.GetTextExtent(text);
    extents_.emplace(key, extent);
    return extent;
}

void ShapeCanvas::Paint(wxDC& dc) const {
    dc.SetFont(GetFont());  // the window and a bitmap render draw alike
    // Boxes and straight arrows need no smoothing, and smoothed strokes are a third of a paint.
    if (wxGraphicsContext* gc = dc.GetGraphicsContext()) gc->SetAntialiasMode(wxANTIALIAS_NONE);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (diagram_)
        diagram_->Redraw(dc, [this](wxDC& on, const wxString& text) { return measure(on, text); });
}

void ShapeCanvas::on_paint(wxPaintEvent&) {
    wxPaintDC dc(this);
    Paint(dc);
}

}  // namespace shared_ui::shape_canvas
