#pragma once
// What every part of the vehicle schematic renderer shares: the axle configuration code and its
// vehicle classes, the sprite files, the constants, the rounding rule, and the records that the
// builders hand to the drawing (images with their positions).
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vehicle_schema {

// An axle configuration code such as "H2S3", or no code at all.
using AxConfig = std::optional<std::string>;

inline constexpr int PIXEL_PER_METER = 25;
inline constexpr int VEHICLE_PANEL_HEIGHT = 100;
// Height taken off the appendage bodies of motorbikes and tractors.
inline constexpr int TRACTOR_TIRE = 14;

// Role words and file type of the sprite file names (class name + role + "." + FORMAT).
inline const std::string FRONT = "Head";
inline const std::string BACK = "Back";
inline const std::string TIRE = "Tire";
inline const std::string LINK = "Link";
inline const std::string FORMAT = "png";

// Vehicle classes; each is also the first word of its sprite file names.
inline const std::string TRACTOR = "Tractor";
inline const std::string BUS = "Bus";
inline const std::string CAR = "Car";
inline const std::string HEAVY = "Heavy";
inline const std::string LIGHT = "Light";
inline const std::string BIKE = "Motor";
inline const std::string VAN = "Van";
inline const std::string UNCATEGORIZED = "Uncategorized";

// The sprite folder: vehicle_schema/res/sprites/ beside the executable unless set otherwise.
std::filesystem::path IMAGES_PATH();
// Points the renderer at another sprite folder; an empty path restores the default.
void set_images_path(const std::filesystem::path& folder);
// The file of one sprite: the sprite folder, then e.g. "CarHead.png".
std::filesystem::path sprite_path(const std::string& vehicle, const std::string& role);

// Rounds to the nearest whole number with halves going to the even neighbour. A value that
// does not fit an int (or is not a number) is an error rather than undefined behaviour.
int round_even(double value);

// An image of the renderer. wxImage refuses zero sizes, so an image without pixels is kept as its
// size alone and never reaches wxWidgets.
class Image {
  public:
    enum class Mode { RGB, RGBA };

    Image() = default;
    // A new image filled with one colour; a negative size is refused with std::invalid_argument.
    static Image blank(Mode mode, int width, int height, const wxColour& fill);
    // Takes a decoded, valid wxImage; RGBA when it has an alpha band.
    static Image from_wx(wxImage image);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    Mode mode() const { return mode_; }
    // The pixels; an invalid wxImage when the image is empty.
    const wxImage& wx() const { return image_; }
    wxImage& wx() { return image_; }

    // Pastes `part` without a mask with its top-left corner at (x, y), both truncated toward
    // zero; whatever falls outside this image is cut off.
    void paste(const Image& part, double x, double y);

  private:
    Mode mode_ = Mode::RGB;
    int width_ = 0;
    int height_ = 0;
    wxImage image_;
};

// Top-left corner of a part on the canvas. Values may be fractional; pasting truncates them.
struct Point {
    double x = 0;
    double y = 0;
};

// A box size that also answers to x/y and to the indexes 0 and 1.
struct Size {
    double width = 0;
    double height = 0;

    double x() const { return width; }
    double y() const { return height; }
    // 0 gives the width, 1 the height; anything else throws std::invalid_argument.
    double operator[](int index) const;
};

struct Part {
    Image image;
    Point point;
};

// Parts in paste order.
using BitmapPointPairs = std::vector<Part>;

// What a body builder lays out: the body parts (head first) and the tyres, front to back.
struct VehicleParts {
    BitmapPointPairs vehicle_parts;
    BitmapPointPairs wheels;
};

// The code split at its runs of decimal digits: the text before the first run, then the runs and
// the texts between them in order, ending with the text after the last run.
struct SplitCode {
    std::string prefix;
    std::vector<std::string> items;
};
SplitCode split_code(const std::string& axconfig);

// The whole number a digit-run item of the code stands for; anything else is an error.
int code_count(const std::string& item);

// The first `count` distances and the distances from index `count` on; a count outside the list
// gives the whole list or nothing.
std::span<const double> first_distances(std::span<const double> axles, long count);
std::span<const double> distances_from(std::span<const double> axles, long count);

std::string get_type(const AxConfig& axconfig);
// Half the width of the head sprite of the code's class (Heavy without a code), not rounded.
double get_headsize(const AxConfig& axconfig);
// Width of the tyre sprite of the code's class.
int get_wheelsize(const AxConfig& axconfig);

// A new RGBA rectangle round(width) wide and height - shrink_by high, filled with a colour name.
Image make_rectangle(double width, int height, int shrink_by = 0,
                     const std::string& fill = "black");
// A sprite composed onto white, as an RGB image.
Image getImage(const std::filesystem::path& path);
// The class's head sprite, then its back sprite for classes other than Light and Heavy.
std::vector<Image> get_bitmaps(const std::string& vehicle);

}  // namespace vehicle_schema
