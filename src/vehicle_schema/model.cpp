/*
 * Supplies the steps that the builders share: splitting an axle code into counts and letters,
 * choosing the vehicle class by its prefix, loading sprites from the image folder and making
 * filled rectangles. Sprites are read from disk on every request and flattened onto white, so they
 * arrive without alpha, while rectangles carry it. The one piece of shared mutable state is the
 * folder override, which set_images_path changes and later sprite lookups follow. Bad codes,
 * sizes, colours and files are reported by exceptions.
 */
#include "vehicle_schema/model.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <stdexcept>

#include "helpers/text_forms.h"
#include "shared_ui/strings.h"

namespace vehicle_schema {

namespace {

// Set only by tests and by the program's start-up, both on the GUI thread.
std::filesystem::path& images_path_override() {
    static std::filesystem::path path;
    return path;
}

std::filesystem::path default_images_path() {
    const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    return std::filesystem::path(shared_ui::from_wx(exe.GetPath())) / "vehicle_schema" / "res" /
           "sprites";
}

// Compares plain ASCII digits, independent of the locale, which matches what std::from_chars
// accepts in code_count.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::filesystem::path IMAGES_PATH() {
    const auto& override_path = images_path_override();
    return override_path.empty() ? default_images_path() : override_path;
}

void set_images_path(const std::filesystem::path& folder) { images_path_override() = folder; }

std::filesystem::path sprite_path(const std::string& vehicle, const std::string& role) {
    return IMAGES_PATH() / (vehicle + role + "." + FORMAT);
}

// Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The range test is written as a
// negation because every comparison with NaN is false, so NaN is rejected too.
int round_even(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= INT_MIN && rounded <= INT_MAX)) {
        throw std::range_error("The vehicle schematic cannot use the value " +
                               helpers::text_forms::float_repr(value) + " as a pixel measure.");
    }
    return static_cast<int>(rounded);
}

Image Image::blank(Mode mode, int width, int height, const wxColour& fill) {
    if (width < 0 || height < 0) {
        throw std::invalid_argument("An image cannot be " + std::to_string(width) + " x " +
                                    std::to_string(height) +
                                    " pixels: width and height must "
                                    "not be negative.");
    }
    Image result;
    result.mode_ = mode;
    result.width_ = width;
    result.height_ = height;
    // Must come before Create, which refuses zero sizes; the result still reports its width,
    // height and mode.
    if (result.empty()) return result;
    // The pixels are not cleared first, because SetRGB below writes the whole area.
    if (!result.image_.Create(width, height, false)) {
        throw std::runtime_error("Cannot create an image of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels.");
    }
    result.image_.SetRGB(wxRect(0, 0, width, height), fill.Red(), fill.Green(), fill.Blue());
    if (mode == Mode::RGBA) {
        result.image_.InitAlpha();
        unsigned char* alpha = result.image_.GetAlpha();
        // The cast applies to `width` before the multiplication, so the pixel count is computed in
        // size_t and not in int.
        std::fill(alpha, alpha + static_cast<size_t>(width) * height, fill.Alpha());
    }
    return result;
}

Image Image::from_wx(wxImage image) {
    if (!image.IsOk()) throw std::invalid_argument("The image holds no picture.");
    Image result;
    result.mode_ = image.HasAlpha() ? Mode::RGBA : Mode::RGB;
    // The sizes are read before the image is moved from.
    result.width_ = image.GetWidth();
    result.height_ = image.GetHeight();
    result.image_ = std::move(image);
    return result;
}

void Image::paste(const Image& part, double x, double y) {
    if (empty() || part.empty()) return;
    // A part wholly outside (or at a position that is no number) leaves nothing to paste, and
    // its position might not even fit an int.
    if (!(x > -part.width_ && x < width_ && y > -part.height_ && y < height_)) return;
    // Without a mask: the part's pixels (and its alpha, if any) replace ours.
    image_.Paste(part.image_, static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y)),
                 wxIMAGE_ALPHA_BLEND_OVER);
}

double Size::operator[](int index) const {
    if (index == 0) return width;
    if (index == 1) return height;
    throw std::invalid_argument("Only index 0 or 1 allowed");
}

// "H2S3" gives the prefix "H" and the items "2", "S", "3", "". Counts thus stand at even indexes
// and texts at odd ones, and the last item is a text, possibly empty; the builders rely on this
// order. A code without digits becomes all prefix with no items.
SplitCode split_code(const std::string& axconfig) {
    SplitCode result;
    std::string current;
    bool first = true;
    size_t i = 0;
    while (i < axconfig.size()) {
        if (!is_digit(axconfig[i])) {
            current += axconfig[i++];
            continue;
        }
        size_t end = i;
        while (end < axconfig.size() && is_digit(axconfig[end])) ++end;
        if (first) {
            result.prefix = current;
            first = false;
        } else {
            result.items.push_back(current);
        }
        current.clear();
        result.items.push_back(axconfig.substr(i, end - i));
        i = end;
    }
    if (first) {
        result.prefix = current;
    } else {
        result.items.push_back(current);
    }
    return result;
}

int code_count(const std::string& item) {
    int value = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    // from_chars stops at the first character it cannot use, so the end is compared to refuse
    // "2x". It also reads a minus sign, hence the test for negative values, and it reports
    // overflow through `ec`. Zero is accepted.
    if (item.empty() || ec != std::errc() || end != item.data() + item.size() || value < 0) {
        throw std::invalid_argument("The axle configuration code has \"" + item +
                                    "\" where an axle count belongs.");
    }
    return value;
}

// Clamps just as distances_from does, so for one count the two split the list without gap or
// overlap. Both return views into the caller's distances, which must outlive them.
std::span<const double> first_distances(std::span<const double> axles, long count) {
    const auto n = static_cast<size_t>(std::clamp<long>(count, 0, static_cast<long>(axles.size())));
    return axles.first(n);
}

std::span<const double> distances_from(std::span<const double> axles, long count) {
    const auto n = static_cast<size_t>(std::clamp<long>(count, 0, static_cast<long>(axles.size())));
    return axles.subspan(n);
}

// The prefix must match exactly, including case: "H2" is Heavy, but "h2" and "HH2" are
// Uncategorized. "H" alone is Heavy too, since a code without digits is all prefix.
std::string get_type(const AxConfig& axconfig) {
    if (!axconfig) return UNCATEGORIZED;
    static const std::map<std::string, std::string> classes = {
        {"A", TRACTOR}, {"B", BUS},  {"C", CAR}, {"H", HEAVY},
        {"L", LIGHT},   {"M", BIKE}, {"V", VAN}};
    const auto found = classes.find(split_code(*axconfig).prefix);
    return found == classes.end() ? UNCATEGORIZED : found->second;
}

double get_headsize(const AxConfig& axconfig) {
    // get_type would answer Uncategorized for a missing code, so Heavy is chosen here explicitly.
    // get_wheelsize makes no such exception and measures the Uncategorized tyre.
    const std::string vehicle = axconfig ? get_type(axconfig) : HEAVY;
    return get_bitmaps(vehicle).front().width() / 2.0;
}

int get_wheelsize(const AxConfig& axconfig) {
    return getImage(sprite_path(get_type(axconfig), TIRE)).width();
}

Image make_rectangle(double width, int height, int shrink_by, const std::string& fill) {
    const wxColour colour(shared_ui::to_wx(fill));
    if (!colour.IsOk()) {
        throw std::invalid_argument("\"" + fill + "\" is not a colour name.");
    }
    // A shrink larger than the height gives a negative size, which blank refuses; a size of zero
    // gives an empty image that paste skips.
    return Image::blank(Image::Mode::RGBA, round_even(width), height - shrink_by, colour);
}

Image getImage(const std::filesystem::path& path) {
    wxImage sprite;
    {
        // wxWidgets reports a bad file with a log message box; the error is ours to raise.
        wxLogNull quiet;
        if (!std::filesystem::is_regular_file(path) ||
            !sprite.LoadFile(shared_ui::to_wx(path.string()), wxBITMAP_TYPE_PNG)) {
            throw std::runtime_error("Cannot read the vehicle sprite " + path.string() + ".");
        }
    }
    // InitAlpha turns the mask into alpha, so the blending below treats both kinds of transparency
    // alike. It may not be called on an image that already has alpha.
    if (sprite.HasMask() && !sprite.HasAlpha()) sprite.InitAlpha();
    // Transparent pixels become white and partly transparent ones are blended with white.
    if (sprite.HasAlpha()) {
        unsigned char* rgb = sprite.GetData();
        const unsigned char* alpha = sprite.GetAlpha();
        const size_t pixels = static_cast<size_t>(sprite.GetWidth()) * sprite.GetHeight();
        for (size_t i = 0; i < pixels; ++i) {
            const unsigned a = alpha[i];
            for (int c = 0; c < 3; ++c) {
                unsigned char& v = rgb[i * 3 + c];
                // Adding 127 rounds the division to the nearest value: black at alpha 128 gives (0
                // + 32385 + 127) / 255 = 127. Alpha 0 gives 255 and alpha 255 keeps the colour.
                v = static_cast<unsigned char>((v * a + 255u * (255u - a) + 127u) / 255u);
            }
        }
        // Without this, from_wx would mark the sprite as RGBA.
        sprite.ClearAlpha();
    }
    return Image::from_wx(std::move(sprite));
}

std::vector<Image> get_bitmaps(const std::string& vehicle) {
    std::vector<Image> bitmaps{getImage(sprite_path(vehicle, FRONT))};
    // Light and Heavy yield one image, so a caller may use index 1 just for other classes;
    // make_truck draws the rear itself.
    if (vehicle != LIGHT && vehicle != HEAVY)
        bitmaps.push_back(getImage(sprite_path(vehicle, BACK)));
    return bitmaps;
}

}  // namespace vehicle_schema
