/*
 * Lays out the scale strip as plain numbers first and paints it afterwards. plan_vehicle_scale
 * turns loads and distances into line ends and label anchors without touching an image, so
 * positions can be checked without a font. generate_vehicle_scale takes the first axle's position
 * from the axle configuration, has the plan made for the strip height, then draws all lines and
 * after them the labels. The font is loaded only when the plan gives a size above zero.
 */
#include "vehicle_schema/scale.h"

#include <wx/font.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "helpers/text_forms.h"
#include "shared_ui/strings.h"

namespace vehicle_schema {

namespace {

// Characters, not bytes: a unit such as "°" counts once.
double char_count(const std::string& text) {
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so they are left
    // out: "°" is C2 B0, and only C2 counts.
    return static_cast<double>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

wxFont notation_font(int font_size) {
    const std::filesystem::path path = notation_font_path();
    if (!std::filesystem::is_regular_file(path)) {
        throw std::runtime_error("The font file " + path.string() +
                                 " for the vehicle scale labels cannot be found.");
    }
    // The face is registered once per process, also when several threads draw at the same time.
    // The file check above runs on every call.
    static std::once_flag registered;
    std::call_once(registered,
                   [&path] { wxFont::AddPrivateFont(shared_ui::to_wx(path.string())); });
    // Graphics contexts on images lay text out at 96 dots per inch: this gives an em of
    // `font_size` pixels.
    wxFont font(wxFontInfo().FaceName("Liberation Sans"));
    // Points are 1/72 inch, so at 96 dots per inch a size of 16 pixels becomes 12 points.
    font.SetFractionalPointSize(font_size * 72.0 / 96.0);
    if (!font.IsOk()) {
        throw std::runtime_error("The font file " + path.string() +
                                 " for the vehicle scale labels cannot be loaded.");
    }
    return font;
}

// A 1-px line through the pixels that hold its end points, ends included.
void draw_line(wxGraphicsContext& gc, const ScaleLine& line) {
    // Moves a coordinate to the centre of its pixel: 12.0 and 12.7 both become 12.5.
    const auto px = [](double v) { return std::floor(v) + 0.5; };
    gc.StrokeLine(px(line.x1), px(line.y1), px(line.x2), px(line.y2));
}

}  // namespace

std::filesystem::path notation_font_path() {
    return "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
}

std::string format_scale_number(double value) {
    return helpers::text_forms::float_repr(helpers::text_forms::round_half_even(value, 2));
}

// All sizes follow from the strip height. For 32 the scale line lies at y = 16 and r is 4, so the
// ticks run from 12 to 20, the font size is 8, load labels start at 16 - 6 - 8 = 2 and distance
// labels at 20.
ScalePlan plan_vehicle_scale(const std::vector<double>& weights, const std::vector<double>& axles,
                             int strip_height, double first_axle_x, const std::string& weight_units,
                             const std::string& length_units) {
    const int line_height = round_even(strip_height / 2.0);
    const int r = round_even(line_height / 4.0);
    ScalePlan plan;
    plan.font_size = 2 * r;

    const auto tick = [&](double x) {
        plan.lines.push_back(
            {x, static_cast<double>(line_height - r), x, static_cast<double>(line_height + r)});
    };
    const auto load_label = [&](double w, double x) {
        const std::string text = format_scale_number(w) + weight_units;
        // Centring is an estimate of 4 pixels per character, whatever the font size: "11.5kN" has
        // 6 characters and starts 12 pixels left of the tick.
        plan.labels.push_back(
            {text, x - 2 * char_count(text), line_height - 1.5 * r - plan.font_size});
    };

    double x = first_axle_x;
    const size_t pairs = std::min(weights.size(), axles.size());
    for (size_t i = 0; i < pairs; ++i) {
        // Each span is rounded on its own and x adds up the rounded widths, so ticks and labels
        // share whole-pixel steps. At 25 pixels per metre, 4.0 m gives 100.
        const int width = round_even(axles[i] * PIXEL_PER_METER);
        tick(x);
        load_label(weights[i], x);
        x += width;
        const std::string text = format_scale_number(axles[i]) + length_units;
        // x already stands at the right end of the span here, so half the width is taken off to
        // reach its middle.
        plan.labels.push_back({text, x - round_even(width / 2.0) - 2 * char_count(text),
                               static_cast<double>(line_height + r)});
    }
    // A vehicle reported without loads still gets its scale, only without load labels.
    if (!weights.empty()) load_label(weights.back(), x);
    // The scale line can only be added now, because x has just reached the last axle; the tick
    // below closes it there.
    plan.lines.push_back(
        {first_axle_x, static_cast<double>(line_height), x, static_cast<double>(line_height)});
    tick(x);
    return plan;
}

Image generate_vehicle_scale(const std::vector<double>& weights, const std::vector<double>& axles,
                             int width, int height, const AxConfig& axconfig,
                             const std::string& weight_units, const std::string& length_units) {
    const double first_axle_x = get_headsize(axconfig);
    const ScalePlan plan =
        plan_vehicle_scale(weights, axles, height, first_axle_x, weight_units, length_units);
    Image strip = Image::blank(Image::Mode::RGBA, width, height, *wxWHITE);
    // A very low strip gives font size 0; the default font is then not valid, and the IsOk test
    // below leaves the labels out while the lines are still drawn.
    const wxFont font = plan.font_size > 0 ? notation_font(plan.font_size) : wxFont();
    if (strip.empty()) return strip;

    {
        const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(strip.wx()));
        if (!gc) throw std::runtime_error("Cannot draw on the vehicle scale image.");
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
        // The projecting cap adds half a pixel at both ends, which fills the end pixels
        // completely: a tick from 12.5 to 20.5 covers pixels 12 to 20.
        gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(*wxBLACK, 1).Cap(wxCAP_PROJECTING)));
        for (const ScaleLine& line : plan.lines) draw_line(*gc, line);

        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        if (font.IsOk()) {
            gc->SetFont(font, *wxBLACK);
            for (const ScaleLabel& label : plan.labels) {
                gc->DrawText(shared_ui::to_wx(label.text), label.x, label.y);
            }
        }
    }  // the context writes its drawing back into the image when it goes
    return strip;
}

}  // namespace vehicle_schema
