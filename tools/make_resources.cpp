// Draws the program's own resources (icons, LEDs, tab marks, camera icon, placeholder photo,
// connection chime and the placeholder manual) into a resource folder. The generated files are
// committed under res/, so the build does not run this; tools/make_resources.sh rebuilds them.
//
// Pictures are drawn with a tiny supersampling rasteriser (shapes are "inside" tests) and
// written through wxImage's PNG and JPEG handlers; the sound is plain 16-bit PCM and the PDF
// is written by hand, so nothing here needs a display.
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds pictures in memory as floating-point pixels and writes them, along with a sound and a
// one-page document, below the folder given on the command line. A shape is a function that says
// whether a point lies inside it, and a paint gives the colour at a point; the canvas samples the
// first and blends the second over what is already there, so later fills cover earlier ones. The
// drawing functions return finished canvases, which are converted to 8-bit images when saved.
// Failures to write are thrown and end the run in main.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;  // 0..1, not premultiplied
};

Rgba rgb(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

using Inside = std::function<bool(double, double)>;
using Paint = std::function<Rgba(double, double)>;

class Canvas {
  public:
    // The default background is fully transparent, which leaves the area around the icons and LEDs
    // clear. The width is widened before multiplying so that the product is not computed in int.
    Canvas(int w, int h, Rgba background = {})
        : w_(w), h_(h), px_(std::size_t(w) * h, background) {}

    int w() const { return w_; }
    int h() const { return h_; }

    // Covers the shape with `paint`, edges smoothed by 4 x 4 samples per pixel.
    void fill(const Inside& inside, const Paint& paint) {
        constexpr int kSamples = 4;
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        // Samples sit at the centres of a 4 x 4 grid, at offsets 0.125, 0.375,
                        // 0.625 and 0.875 within the pixel.
                        if (inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples)) ++hits;
                    }
                }
                if (hits == 0) continue;
                // The paint is asked once per pixel, at its centre, which on an edge may lie just
                // outside the shape. A paint must therefore cope with such points.
                Rgba src = paint(x + 0.5, y + 0.5);
                // Coverage scales the opacity: 8 hits of 16 turn an opaque colour into one with
                // alpha 0.5.
                src.a *= double(hits) / (kSamples * kSamples);
                blend(px_[std::size_t(y) * w_ + x], src);
            }
        }
    }
    void fill(const Inside& inside, Rgba colour) {
        fill(inside, [colour](double, double) { return colour; });
    }

    wxImage image() const {
        wxImage img(w_, h_);
        // Allocates the alpha channel, which has to exist before the per-pixel calls below can set
        // it.
        img.SetAlpha();
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const Rgba& p = px_[std::size_t(y) * w_ + x];
                img.SetRGB(x, y, byte(p.r), byte(p.g), byte(p.b));
                img.SetAlpha(x, y, byte(p.a));
            }
        }
        return img;
    }

  private:
    // Clamping first keeps out-of-range colours from wrapping round; 0.5 becomes 127.5 and rounds
    // to 128.
    static unsigned char byte(double v) {
        return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    }
    // Source-over blending for colours that are not premultiplied, hence the division by the
    // resulting alpha. White at 0.55 over an opaque pixel gives alpha 1 and 0.55 white plus 0.45
    // of the old colour.
    static void blend(Rgba& dst, const Rgba& src) {
        const double a = src.a + dst.a * (1 - src.a);
        // Both pixels are fully transparent here, and mixing them would divide by zero.
        if (a <= 0) return;
        auto mix = [&](double s, double d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
        dst = {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), a};
    }

    int w_, h_;
    // Row by row from the top: pixel (x, y) is at y * w_ + x.
    std::vector<Rgba> px_;
};

// ------------------------------------------------------------------ shapes
Inside circle(double cx, double cy, double r) {
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
Inside ellipse(double cx, double cy, double rx, double ry) {
    return [=](double x, double y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1;
    };
}
// The right and bottom edges are excluded, so rectangles that share an edge do not both claim the
// points on it.
Inside rect(double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}
Inside rounded(double x0, double y0, double x1, double y1, double r) {
    return [=](double x, double y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        // Moves the point to the nearest spot of the rectangle shrunk by r, then measures the
        // distance to it, which rounds the corners alone. With corners 1 to 63 and r = 12, the
        // point (2, 2) goes to (13, 13); 121 + 121 exceeds 144, so it is outside. Both sides must
        // be at least 2 * r long, or the clamp bounds cross.
        const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
}
// Even-odd test: counts the edges crossed by a ray going right from the point, and an odd count
// means inside. Starting j at the last point closes the outline, so callers need not repeat the
// first one.
Inside polygon(std::vector<std::pair<double, double>> pts) {
    return [pts = std::move(pts)](double x, double y) {
        bool in = false;
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const auto [xi, yi] = pts[i];
            const auto [xj, yj] = pts[j];
            // The first condition also rules out horizontal edges, so yj - yi is never zero in the
            // division.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
}
Inside segment(double x0, double y0, double x1, double y1, double width) {
    return [=](double x, double y) {
        const double dx = x1 - x0, dy = y1 - y0;
        // Position of the nearest point along the line, 0 at the start and 1 at the end. Clamping
        // it gives the stroke round ends. The two end points must differ, since the squared length
        // is the divisor.
        const double t =
            std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        const double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
        return ex * ex + ey * ey <= width * width / 4;
    };
}

// ------------------------------------------------------------------ pictures
void save(const Canvas& c, const fs::path& file, wxBitmapType type) {
    wxImage img = c.image();
    if (type == wxBITMAP_TYPE_JPEG) {
        // JPEG has no transparency, so the pictures saved this way are drawn on opaque
        // backgrounds.
        img.ClearAlpha();
        img.SetOption(wxIMAGE_OPTION_QUALITY, 100);
    }
    if (!img.SaveFile(file.string(), type))
        throw std::runtime_error("cannot write " + file.string());
}

// A round LED with a dark rim, a lit body brighter towards the top left and a small highlight.
// The status bar shows it at 19 x 19 pixels in a field that GTK narrows to about 15, so the
// LED keeps a transparent margin and its visible disc fits that field.
Canvas led(Rgba body) {
    Canvas c(32, 32);
    // The disc is 23 of 32 units wide, so at 19 pixels it takes about 13.7 and stays within the
    // narrowed field.
    c.fill(circle(16, 16, 11.5), rgb(40, 40, 40));
    c.fill(circle(16, 16, 10), [body](double x, double y) {
        const double d = std::hypot(x - 13, y - 12.5) / 15.0;
        // Brightness falls from 1.25 at the off-centre light spot towards 0.65 at a distance of
        // 15. The caps below matter near the spot: a red of 210 times 1.25 would be 262.
        const double k = 1.25 - 0.6 * std::min(d, 1.0);
        return Rgba{std::min(1.0, body.r * k), std::min(1.0, body.g * k), std::min(1.0, body.b * k),
                    1};
    });
    c.fill(ellipse(13, 12, 4, 2.7), rgb(255, 255, 255, 0.55));
    return c;
}

Canvas square(Rgba fill, Rgba border) {
    // The border is simply the background that the inner fill leaves showing, 2 pixels on each
    // side.
    Canvas c(16, 16, border);
    c.fill(rect(2, 2, 14, 14), fill);
    return c;
}

// The program icon: a lorry standing on a weighing platform, on a blue tile.
Canvas app_icon() {
    Canvas c(64, 64);
    c.fill(rounded(1, 1, 63, 63, 12), [](double, double y) {
        // Runs from about (30, 110, 190) at the top to (50, 70, 140) at the bottom.
        const double k = y / 64.0;
        return rgb(int(30 + 20 * k), int(110 - 40 * k), int(190 - 50 * k));
    });
    const Rgba white = rgb(255, 255, 255);
    const Rgba dark = rgb(25, 45, 80);
    c.fill(rect(8, 44, 56, 49), white);   // platform
    c.fill(rect(12, 49, 16, 54), white);  // platform feet
    c.fill(rect(48, 49, 52, 54), white);
    c.fill(rounded(9, 20, 39, 38, 2), white);                                    // box body
    c.fill(polygon({{40, 38}, {40, 24}, {48, 24}, {55, 31}, {55, 38}}), white);  // cab
    c.fill(polygon({{43, 27}, {47, 27}, {51, 31}, {43, 31}}), dark);             // window
    // Wheels come last so that they cut into the lower edge of the box and the cab; the third one
    // sits under the cab.
    for (double x : {17.0, 31.0, 48.0}) {
        c.fill(circle(x, 39.5, 4.5), dark);
        c.fill(circle(x, 39.5, 1.8), white);
    }
    return c;
}

// A camera seen from the side, lens to the right; the lane schematic mirrors it.
Canvas camera_icon() {
    Canvas c(48, 38);
    const Rgba body = rgb(70, 78, 90);
    const Rgba edge = rgb(35, 40, 48);
    c.fill(rect(8, 20, 14, 34), edge);                              // pole
    c.fill(rect(3, 33, 19, 37), edge);                              // foot
    c.fill(rounded(2, 6, 36, 24, 3), edge);                         // housing outline
    // Inset by 1.5 on each side, which leaves that much of the darker shape visible as an outline.
    c.fill(rounded(3.5, 7.5, 34.5, 22.5, 2), body);                 // housing
    c.fill(rect(4, 3, 36, 7), edge);                                // sun shield
    c.fill(polygon({{34, 9}, {46, 5}, {46, 25}, {34, 21}}), edge);  // lens hood
    c.fill(circle(40, 15, 4.5), rgb(120, 170, 220));                // lens
    c.fill(circle(39, 14, 1.5), rgb(230, 240, 255));
    c.fill(circle(8, 11, 1.5), rgb(220, 40, 40));  // recording light
    return c;
}

// Shown in a photo slot without a photo: a framed landscape, struck through.
Canvas placeholder_photo() {
    // The frame, the picture and the stroke below use fixed coordinates for this size, so a change
    // here means changing them as well.
    Canvas c(350, 262, rgb(235, 235, 235));
    const Rgba grey = rgb(170, 170, 170);
    c.fill(rect(0, 0, 350, 4), grey);
    c.fill(rect(0, 258, 350, 262), grey);
    c.fill(rect(0, 0, 4, 262), grey);
    c.fill(rect(346, 0, 350, 262), grey);
    c.fill(rounded(115, 81, 235, 181, 8), grey);
    c.fill(rounded(121, 87, 229, 175, 5), rgb(250, 250, 250));
    c.fill(circle(205, 108, 10), grey);
    c.fill(polygon({{125, 171}, {160, 121}, {185, 151}, {200, 136}, {225, 171}}), grey);
    // Centred on the canvas at (175, 131), and slightly transparent so that the picture stays
    // visible beneath.
    c.fill(segment(105, 191, 245, 71, 7), rgb(200, 80, 80, 0.8));
    return c;
}

// ------------------------------------------------------------------ sound
void write_le(std::ostream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Two bell-like notes a fifth apart, about 0.7 s, 22,050 Hz 16-bit mono PCM.
void write_chime(const fs::path& file) {
    constexpr int kRate = 22050;
    constexpr double kLength = 0.7;
    const int n = static_cast<int>(kRate * kLength);
    auto bell = [](double t, double f) {
        // Keeps a note silent before its start; the second one is called with t - 0.14 and so
        // begins 0.14 s late.
        if (t < 0) return 0.0;
        // A 4 ms rise from zero avoids a click at the start of the note.
        const double attack = std::min(1.0, t / 0.004);
        return attack * std::exp(-t * 6.0) *
               (std::sin(2 * M_PI * f * t) +
                0.25 * std::sin(2 * M_PI * f * 2.76 * t) * std::exp(-t * 12));
    };
    std::vector<std::int16_t> pcm(n);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double fade = std::min(1.0, (kLength - t) / 0.05);  // no click at the end
        // A note peaks below 1.25, so two together stay under 0.32 * 2.5 = 0.8 and the clamp below
        // is not reached. Louder or additional notes would need a smaller factor.
        const double v = 0.32 * (bell(t, 880.0) + bell(t - 0.14, 1318.5)) * fade;
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
    }
    std::ofstream out(file, std::ios::binary);
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    out << "RIFF";
    // The size field leaves out itself and the four letters before it: the 44-byte header less 8
    // is 36.
    write_le(out, 36 + data_bytes, 4);
    out << "WAVEfmt ";
    // Length of the format block, meaning the six fields that follow it up to "data".
    write_le(out, 16, 4);
    write_le(out, 1, 2);  // PCM
    write_le(out, 1, 2);  // mono
    write_le(out, kRate, 4);
    // Bytes per second, then bytes per sample frame, then bits per sample. All three follow from
    // 16-bit mono and must change together with the format.
    write_le(out, kRate * 2, 4);
    write_le(out, 2, 2);
    write_le(out, 16, 2);
    out << "data";
    write_le(out, data_bytes, 4);
    for (std::int16_t s : pcm) write_le(out, static_cast<std::uint16_t>(s), 2);
    // Stream errors persist, so one test here also catches a file that could not be opened.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// ------------------------------------------------------------------ manual placeholder
void write_manual(const fs::path& file) {
    const std::string text =
        "BT /F1 20 Tf 72 760 Td (ZeLVO-OV) Tj ET\n"
        "BT /F1 12 Tf 72 730 Td (User manual) Tj ET\n"
        "BT /F1 11 Tf 72 700 Td (This local copy is a placeholder.) Tj ET\n"
        "BT /F1 11 Tf 72 684 Td (Help opens the full manual online when it can be reached.) Tj "
        "ET\n";
    // An object's number is its place in this list plus one, and references such as "4 0 R" rely
    // on that. Reordering or inserting entries means renumbering them.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    std::ostringstream pdf;
    pdf << "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is written, because the cross-reference table needs the byte
        // position where each object starts.
        offsets.push_back(static_cast<std::size_t>(pdf.tellp()));
        pdf << i + 1 << " 0 obj\n" << objects[i] << "\nendobj\n";
    }
    const auto xref = static_cast<std::size_t>(pdf.tellp());
    // One more than the number of objects, since the table starts with the reserved free entry 0.
    pdf << "xref\n0 " << objects.size() + 1 << "\n0000000000 65535 f \n";
    for (std::size_t off : offsets) {
        // Table entries must be exactly 20 bytes, including the space before the newline; the
        // extra byte holds the terminating null.
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf << line;
    }
    pdf << "trailer\n<< /Size " << objects.size() + 1 << " /Root 1 0 R >>\nstartxref\n"
        << xref << "\n%%EOF\n";
    // Binary mode stops newline translation, which would shift the recorded offsets.
    std::ofstream out(file, std::ios::binary);
    out << pdf.str();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_resources <resource folder>\n";
        return 2;
    }
    try {
        // Has to outlive all image work below. The handlers are registered next, because saving
        // looks up the one for the requested type.
        const wxInitializer wx;
        wxInitAllImageHandlers();
        const fs::path res = argv[1];
        // Creates the resource folder as well if needed, and accepts folders that already exist.
        // It must come before the first save.
        fs::create_directories(res / "sounds");
        save(app_icon(), res / "icon.png", wxBITMAP_TYPE_PNG);
        save(led(rgb(150, 150, 150)), res / "led_gray.png", wxBITMAP_TYPE_PNG);
        save(led(rgb(210, 30, 30)), res / "led_red.png", wxBITMAP_TYPE_PNG);
        save(led(rgb(40, 190, 60)), res / "led_green.png", wxBITMAP_TYPE_PNG);
        save(square(rgb(40, 170, 60), rgb(20, 100, 35)), res / "square_green.jpg",
             wxBITMAP_TYPE_JPEG);
        save(square(rgb(240, 200, 30), rgb(160, 120, 10)), res / "square_yellow.jpg",
             wxBITMAP_TYPE_JPEG);
        save(square(rgb(210, 40, 40), rgb(130, 20, 20)), res / "square_red.jpg",
             wxBITMAP_TYPE_JPEG);
        save(camera_icon(), res / "cam_icon.png", wxBITMAP_TYPE_PNG);
        save(placeholder_photo(), res / "no_image.png", wxBITMAP_TYPE_PNG);
        write_chime(res / "sounds" / "connected.wav");
        write_manual(res / "ovu_manual.pdf");
    } catch (const std::exception& e) {
        // Files written before the failure stay in place. Exit code 1 marks a failed run, while 2
        // marks wrong usage.
        std::cerr << "make_resources: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
