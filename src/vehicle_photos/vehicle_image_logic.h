#pragma once
// What the photo viewer decides without a window: story texts and markers of photo file names,
// stepping from one photo to the next, slot sizes, fitting a photo into a slot and label texts.
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "helpers/consts.h"

namespace vehicle_photos::vehicle_image {

// A size in pixels; the same record as the program's photo sizes.
using Size = helpers::consts::ImageSize;

// Story index -> distance offset in metres, for the photos of one vehicle.
using OffsetMap = std::map<int, double>;

// Written form of a story index: p00, p07, p12, n03, p100.
std::string format_num(int num);

// Position and length of the story marker ("p" or "n" and all the digits after it) in `path`.
// Only the file name is searched: folder names such as "op1" must not count as a story.
struct MarkerSpan {
    std::size_t pos = 0;
    std::size_t len = 0;
};
std::optional<MarkerSpan> story_marker(std::string_view path);

// Story index of a photo path; throws std::runtime_error when its file name has no marker.
int get_story(std::string_view path);

// The path of the photo `direction` stories away from `selected`: every occurrence of the
// marker text in the file name is replaced by the new story text. Throws std::runtime_error
// when the file name has no marker.
std::string adjacent_path(std::string_view selected, int direction);

// Size a picture is scaled to for a slot: a picture relatively wider than the slot keeps its
// aspect at the slot's width, any other fills the slot exactly (portraits are stretched).
Size fit_size(Size slot, Size picture);

// Width and height of a JPEG or PNG picture, read from its header without decoding it: a photo
// is measured before anything of its size is made. No value for any other content, for a header
// cut short, and for a JPEG whose height is only given after its first scan (which the decoder
// does not take either). Reads only up to the frame header (PNG: its first 24 bytes).
std::optional<Size> picture_size(std::istream& in);

// The most pixels a photo may have to be decoded: 50 megapixels, far beyond the photos of any
// camera that sends to the service (a few megapixels), and 150 MB once decoded. A file of a few
// megabytes can claim 65535 x 65535 pixels, 12 GB decoded.
inline constexpr long long MAX_PHOTO_PIXELS = 50'000'000;
bool within_pixel_bound(Size picture);

// Label window of a photo window: the last "_" becomes "_label_".
std::string label_name(std::string_view control_name);

// What a slot's label shows: a story index and its distance offset.
struct LabelValue {
    int index = 0;
    double offset = 0.0;
};

// The label of a slot showing `image_path`. `offset` is the offset the caller gave (zero
// included), `image_offsets` the offsets of the vehicle on show. No value means an empty label:
// no offset given and no offsets known, the placeholder picture, or a story the offsets lack.
// Throws std::runtime_error when a label is due for a path without a story marker.
std::optional<LabelValue> slot_label(std::string_view image_path, std::optional<double> offset,
                                     const std::optional<OffsetMap>& image_offsets,
                                     bool is_placeholder);

// Offset as a label shows it: the shortest decimal form that reads back as the same number,
// then "m" ("-2.5m", "0.0m", "3.75m").
std::string offset_text(double offset);

// Label text: "<index>: <offset>", or empty without an index.
std::string label_text(std::optional<int> index, std::string_view offset);

}  // namespace vehicle_photos::vehicle_image
