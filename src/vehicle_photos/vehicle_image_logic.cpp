/*
 * Works out everything the photo viewer needs that involves no window: story numbers in file
 * names, neighbour paths, picture sizes and label texts. The story marker, a p or n followed by
 * digits in the file name, is the common base: reading a story, stepping to a neighbour and
 * labelling a slot all start from it. Sizes are read from a stream's header, checked against the
 * pixel bound and fitted to a slot as separate steps. The functions keep no state between calls,
 * and a name without a usable marker throws std::runtime_error where a story number is required.
 */
#include "vehicle_photos/vehicle_image_logic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "helpers/text_forms.h"

namespace vehicle_photos::vehicle_image {

namespace {

// Start of the file name in a path text; folders never hold a story marker.
std::size_t file_name_start(std::string_view path) {
#ifdef _WIN32
    const std::size_t sep = path.find_last_of("/\\");
#else
    const std::size_t sep = path.rfind('/');
#endif
    return sep == std::string_view::npos ? 0 : sep + 1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Being noreturn lets callers dereference their optional marker right after the check.
[[noreturn]] void no_marker(std::string_view path) {
    throw std::runtime_error("The photo file name of " + std::string(path) +
                             " has no story marker.");
}

}  // namespace

// Writes p for zero and above, n below zero, with at least two digits: 0 gives p00, -3 gives n03,
// 123 gives p123. Widening first keeps the negation valid for the smallest int.
std::string format_num(int num) {
    const long long value = num;
    const long long magnitude = value < 0 ? -value : value;
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 2) digits.insert(0, "0");
    return (value < 0 ? "n" : "p") + digits;
}

// The first p or n directly followed by a digit wins, and the span takes in the whole run of
// digits: img_n02.jpg gives position 4, length 3.
std::optional<MarkerSpan> story_marker(std::string_view path) {
    for (std::size_t i = file_name_start(path); i + 1 < path.size(); ++i) {
        if ((path[i] == 'p' || path[i] == 'n') && is_digit(path[i + 1])) {
            std::size_t end = i + 1;
            while (end < path.size() && is_digit(path[end])) ++end;
            return MarkerSpan{i, end - i};
        }
    }
    return std::nullopt;
}

int get_story(std::string_view path) {
    const auto marker = story_marker(path);
    if (!marker) no_marker(path);
    const char* first = path.data() + marker->pos + 1;
    const char* last = path.data() + marker->pos + marker->len;
    int value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The span holds digits only, so a failure here means the number does not fit an int.
    if (ec != std::errc() || end != last) {
        throw std::runtime_error("The story index of " + std::string(path) + " is out of range.");
    }
    return path[marker->pos] == 'n' ? -value : value;
}

// Steps through zero without a gap: p00 with -1 becomes n01. The result is only a name; whether
// such a photo exists is not checked.
std::string adjacent_path(std::string_view selected, int direction) {
    const auto marker = story_marker(selected);
    if (!marker) no_marker(selected);
    const long long index = static_cast<long long>(get_story(selected)) + direction;
    if (index < std::numeric_limits<int>::min() || index > std::numeric_limits<int>::max()) {
        throw std::runtime_error("The story index of " + std::string(selected) +
                                 " cannot be stepped further.");
    }
    const std::string old_text(selected.substr(marker->pos, marker->len));
    const std::string new_text = format_num(static_cast<int>(index));
    const std::size_t start = file_name_start(selected);
    std::string result(selected.substr(0, start));
    const std::string_view name = selected.substr(start);
    std::size_t from = 0;
    // Each occurrence of the old marker text in the file name changes, so a_p09_p09.jpg becomes
    // a_p10_p10.jpg, while folders are copied untouched. The search resumes behind the replaced
    // text.
    for (std::size_t at = name.find(old_text); at != std::string_view::npos;
         at = name.find(old_text, from)) {
        result.append(name.substr(from, at - from)).append(new_text);
        from = at + old_text.size();
    }
    result.append(name.substr(from));
    return result;
}

// Only a picture relatively wider than the slot keeps its proportions: 1600x800 in a 400x300 slot
// is divided by 4 and gives 400x200. Any other picture fills the slot. Heights must not be zero.
Size fit_size(Size slot, Size picture) {
    const double slot_ratio = static_cast<double>(slot.w) / slot.h;
    const double picture_ratio = static_cast<double>(picture.w) / picture.h;
    if (slot_ratio < picture_ratio) {
        const double h = std::trunc(picture.h / (static_cast<double>(picture.w) / slot.w));
        // A very wide panorama would come out 0 pixels high, which no image can be.
        return {slot.w, std::max(1, static_cast<int>(h))};
    }
    return slot;
}

// Only the sizes are needed, in a few bytes of the header: a decoding library would want the
// whole picture's memory first, which is what this guards against.
std::optional<Size> picture_size(std::istream& in) {
    auto byte = [&in]() -> int {
        const int c = in.get();
        return in ? c : -1;
    };
    // Returns -1 when the stream ends early, which the callers' range checks reject along with bad
    // values.
    auto big_endian = [&byte](int bytes) -> long long {
        long long value = 0;
        for (int i = 0; i < bytes; ++i) {
            const int c = byte();
            if (c < 0) return -1;
            value = value << 8 | c;
        }
        return value;
    };
    const int first = byte();
    const int second = byte();
    if (first == 0x89 && second == 'P') {
        char rest[22] = {};
        if (!in.read(rest, sizeof rest)) return std::nullopt;
        if (std::string_view(rest, 14) != std::string_view("NG\r\n\x1A\n\0\0\0\x0DIHDR", 14))
            return std::nullopt;
        // The unsigned cast keeps bytes from 0x80 up from turning negative, and long long holds
        // all four bytes, so an oversized value is rejected below instead of wrapping.
        auto word = [&rest](int at) {
            long long value = 0;
            for (int i = 0; i < 4; ++i)
                value = value << 8 | static_cast<unsigned char>(rest[at + i]);
            return value;
        };
        const long long w = word(14), h = word(18);
        if (w <= 0 || h <= 0 || w > std::numeric_limits<int>::max() ||
            h > std::numeric_limits<int>::max())
            return std::nullopt;
        return Size{static_cast<int>(w), static_cast<int>(h)};
    }
    if (first != 0xFF || second != 0xD8) return std::nullopt;
    // JPEG: segments up to the frame header (start of frame: C0-CF less the table markers C4,
    // C8 and CC); a scan or the end before it means there is no size to read.
    for (;;) {
        int marker = byte();
        if (marker != 0xFF) return std::nullopt;
        while (marker == 0xFF) marker = byte();  // fill bytes
        if (marker < 0 || marker == 0xD9 || marker == 0xDA) return std::nullopt;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        const long long length = big_endian(2);
        if (length < 2) return std::nullopt;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            byte();  // sample precision
            // The frame header stores height before width.
            const long long h = big_endian(2), w = big_endian(2);
            if (h <= 0 || w <= 0) return std::nullopt;
            return Size{static_cast<int>(w), static_cast<int>(h)};
        }
        // The length counts its own two bytes. Reaching the end in ignore does not fail the
        // stream, so gcount is what reveals a truncated segment.
        if (!in.ignore(length - 2) || in.gcount() != length - 2) return std::nullopt;
    }
}

bool within_pixel_bound(Size picture) {
    // The product is taken in long long, since 65535 x 65535 already overflows an int.
    return picture.w > 0 && picture.h > 0 &&
           static_cast<long long>(picture.w) * picture.h <= MAX_PHOTO_PIXELS;
}

// Turns photo_main into photo_label_main and photo_0 into photo_label_0; a name without an
// underscore comes back unchanged.
std::string label_name(std::string_view control_name) {
    std::string name(control_name);
    const std::size_t last = name.rfind('_');
    if (last != std::string::npos) name.replace(last, 1, "_label_");
    return name;
}

std::optional<LabelValue> slot_label(std::string_view image_path, std::optional<double> offset,
                                     const std::optional<OffsetMap>& image_offsets,
                                     bool is_placeholder) {
    const bool have_offsets = image_offsets && !image_offsets->empty();
    // Leaves before get_story, which would throw for a placeholder whose name has no marker.
    if (!offset && !(have_offsets && !is_placeholder)) return std::nullopt;
    const int index = get_story(image_path);
    // A nonzero offset from the caller beats the table. A zero one yields to the table's entry for
    // this story and is used only when there is none.
    if (offset && *offset != 0.0) return LabelValue{index, *offset};
    if (have_offsets) {
        const auto it = image_offsets->find(index);
        if (it != image_offsets->end()) return LabelValue{index, it->second};
    }
    if (offset) return LabelValue{index, *offset};
    return std::nullopt;
}

std::string offset_text(double offset) { return helpers::text_forms::float_repr(offset) + "m"; }

std::string label_text(std::optional<int> index, std::string_view offset) {
    if (!index) return {};
    return std::to_string(*index) + ": " + std::string(offset);
}

}  // namespace vehicle_photos::vehicle_image
