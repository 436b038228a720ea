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

[[noreturn]] void no_marker(std::string_view path) {
    throw std::runtime_error("The photo file name of " + std::string(path) +
                             " has no story marker.");
}

}  // namespace

std::string format_num(int num) {
    const long long value = num;
    const long long magnitude = value < 0 ? -value : value;
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 2) digits.insert(0, "0");
    return (value < 0 ? "n" : "p") + digits;
}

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
    if (ec != std::errc() || end != last) {
        throw std::runtime_error("The story index of " + std::string(path) + " is out of range.");
    }
    return path[marker->pos] == 'n' ? -value : value;
}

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
    for (std::size_t at = name.find(old_text); at != std::string_view::npos;
         at = name.find(old_text, from)) {
        result.append(name.substr(from, at - from)).append(new_text);
        from = at + old_text.size();
    }
    result.append(name.substr(from));
    return result;
}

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
    if (!offset && !(have_offsets && !is_placeholder)) return std::nullopt;
    const int index = get_story(image_path);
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
