#pragma once
// A small shape canvas for the module graph: wxWidgets 3.2 ships no diagram library, and the
// graph needs only boxes with text lines, straight arrows, pens and brushes, a hit test and a
// diagram that draws its shapes in the order they were added. All drawing happens in the paint
// handler; callers change shapes and call Refresh().
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "helpers/shape_geometry.h"

namespace shared_ui::shape_canvas {

class ShapeCanvas;
class LineShape;

inline constexpr int ARROW_ARROW = 1;

// The library's one-time start-up; this canvas needs none.
inline void OGLInitialize() {}

class Shape {
  public:
    virtual ~Shape() = default;
    void SetPen(const wxPen& pen) { pen_ = pen; }
    void SetBrush(const wxBrush& brush) { brush_ = brush; }
    const wxPen& GetPen() const { return pen_; }
    const wxBrush& GetBrush() const { return brush_; }
    void Show(bool shown) { shown_ = shown; }
    bool IsShown() const { return shown_; }
    // `extents` measures a text line in the drawing's font; the canvas keeps the measures.
    using Measure = std::function<wxSize(wxDC&, const wxString&)>;
    virtual void Draw(wxDC& dc, const Measure& extents) const = 0;
    // Whether a click at (x, y) within `tolerance` pixels touches the shape.
    virtual bool HitTest(double x, double y, double tolerance) const = 0;

  private:
    wxPen pen_ = *wxBLACK_PEN;
    wxBrush brush_ = *wxWHITE_BRUSH;
    bool shown_ = true;
};

// A box with centred text lines; its first region's name names the module it shows.
class RectangleShape : public Shape {
  public:
    RectangleShape(double width, double height) : width_(width), height_(height) {}
    void AddText(const std::string& line) { lines_.push_back(line); }
    const std::vector<std::string>& GetTexts() const { return lines_; }
    void SetRegionName(const std::string& name) { region_name_ = name; }
    const std::string& GetRegionName() const { return region_name_; }
    void SetX(double x) { x_ = x; }
    void SetY(double y) { y_ = y; }
    double GetX() const { return x_; }
    double GetY() const { return y_; }
    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }
    void SetCornerRadius(double radius) { corner_radius_ = radius; }
    double GetCornerRadius() const { return corner_radius_; }
    // The line starts at this box and ends at `other`.
    void AddLine(LineShape* line, RectangleShape* other);
    helpers::shape_geometry::Box box() const { return {x_, y_, width_, height_}; }

    void Draw(wxDC& dc, const Measure& extents) const override;
    bool HitTest(double x, double y, double tolerance) const override;

  private:
    double width_, height_;
    double x_ = 0, y_ = 0;
    double corner_radius_ = 0;
    std::string region_name_;
    std::vector<std::string> lines_;
};

// A straight line between two boxes, with a filled arrowhead at its end when asked for; a line
// from a box to itself is a small loop.
class LineShape : public Shape {
  public:
    void SetCanvas(ShapeCanvas* canvas) { canvas_ = canvas; }
    ShapeCanvas* GetCanvas() const { return canvas_; }
    void AddArrow(int kind) { arrow_ = kind == ARROW_ARROW; }
    bool HasArrow() const { return arrow_; }
    void MakeLineControlPoints(int count) { control_points_ = count; }
    void SetEnds(RectangleShape* from, RectangleShape* to) {
        from_ = from;
        to_ = to;
    }
    RectangleShape* GetFrom() const { return from_; }
    RectangleShape* GetTo() const { return to_; }

    void Draw(wxDC& dc, const Measure& extents) const override;
    bool HitTest(double x, double y, double tolerance) const override;

  private:
    ShapeCanvas* canvas_ = nullptr;
    RectangleShape* from_ = nullptr;
    RectangleShape* to_ = nullptr;
    bool arrow_ = false;
    int control_points_ = 2;
};

// The shapes of one canvas, owned, drawn in the order they were added.
class Diagram {
  public:
    void SetCanvas(ShapeCanvas* canvas) { canvas_ = canvas; }
    ShapeCanvas* GetCanvas() const { return canvas_; }
    // Takes the shape over; returns it for further set-up.
    template <class S>
    S* AddShape(std::unique_ptr<S> shape) {
        S* raw = shape.get();
        shapes_.push_back(std::move(shape));
        return raw;
    }
    void DeleteAllShapes() { shapes_.clear(); }
    void ShowAll(bool shown);
    std::vector<Shape*> GetShapeList() const;
    std::size_t GetCount() const { return shapes_.size(); }
    // Draws every shown shape.
    void Redraw(wxDC& dc, const Shape::Measure& extents) const;
    void Redraw(wxDC& dc) const;

  private:
    ShapeCanvas* canvas_ = nullptr;
    std::vector<std::unique_ptr<Shape>> shapes_;
};

// The window "graph": white, no scroll range, repainted whole on every resize.
class ShapeCanvas : public wxWindow {
  public:
    ShapeCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                const wxString& name);
    // Takes the diagram over and points it back at this canvas.
    void SetDiagram(std::unique_ptr<Diagram> diagram);
    Diagram* GetDiagram() const { return diagram_.get(); }
    // The first box at the point, else the first line there (within 3 pixels); nullptr if none.
    Shape* FindShape(double x, double y) const;
    // The library's own mouse handling: nothing is dragged or selected here.
    void OnMouseEvent(wxMouseEvent& event) { (void)event; }
    // The canvas keeps no layout of its own; a resize only repaints.
    void OnSize() { Refresh(); }
    // Clears `dc` to the background and draws the diagram; the paint handler and bitmap renders
    // both use it.
    void Paint(wxDC& dc) const;

  private:
    void on_paint(wxPaintEvent& event);
    // Text measures are the slow part of a paint, and the boxes, rebuilt at every resize,
    // mostly show the same texts again: they are kept per text for the canvas's font.
    wxSize measure(wxDC& dc, const wxString& text) const;
    std::unique_ptr<Diagram> diagram_;
    mutable std::unordered_map<std::string, wxSize> extents_;
    mutable wxFont extents_font_;
};

}  // namespace shared_ui::shape_canvas
