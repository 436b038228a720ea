/*
 * Turns a lane's offsets text into the coordinates of its picture, and reads and joins such texts.
 * offset_entries cuts the text, and lane_schematic places each entry it is given through
 * offset_position. The two readers treat bad entries differently: offset_list throws, while
 * offset_position falls back to the middle so that a picture can still be laid out. Nothing is
 * drawn or stored here.
 */
#include "helpers/lane_schematic.h"

#include <algorithm>
#include <cmath>

#include "helpers/validators.h"

namespace helpers::lane_schematic {

namespace {

constexpr int R_ADMP = 4;
constexpr double R_FOCUS = 2.5;
constexpr int VEHICLE_RISE = 61;  // the vehicle image's top above the ground line

// Cuts towards zero, so -2.7 becomes -2. The value must fit a long, which is why offset_position
// limits what it returns.
long cut(double value) { return static_cast<long>(std::trunc(value)); }

}  // namespace

std::vector<std::string> offset_entries(std::string_view text) {
    if (text.empty()) return {"0"};
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the count is npos, which takes the rest of the text. A comma at
        // the end therefore yields a last empty entry.
        entries.emplace_back(
            text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return entries;
        start = comma + 1;
    }
}

std::vector<std::int64_t> offset_list(std::string_view text, std::string_view module,
                                      std::string_view lane) {
    std::vector<std::int64_t> list;
    for (const std::string& entry : offset_entries(text)) {
        // "5," gives just 5, whereas an empty text gives 0, because offset_entries turns it into
        // "0".
        if (entry.empty()) continue;
        const auto number = validators::parse_whole_number(entry);
        if (!number) {
            throw OffsetError("The offsets \"" + std::string(text) + "\" of lane " +
                              std::string(lane) + " of the module " + std::string(module) +
                              " hold \"" + entry + "\", which is not a whole number of metres.");
        }
        list.push_back(*number);
    }
    return list;
}

std::string join_positions(const std::vector<std::pair<std::string, std::string>>& positions) {
    // One entry per position: first place, last text.
    std::vector<std::pair<std::string, std::string>> unique;
    for (const auto& [position, text] : positions) {
        auto same = std::find_if(unique.begin(), unique.end(),
                                 [&](const auto& entry) { return entry.first == position; });
        if (same != unique.end()) {
            same->second = text;
        } else {
            unique.emplace_back(position, text);
        }
    }
    // Whole positions compare as numbers, so 2 comes before 10. Two positions that are not whole
    // numbers count as equal and keep their order.
    std::stable_sort(unique.begin(), unique.end(), [](const auto& a, const auto& b) {
        const auto pa = validators::parse_whole_number(a.first);
        const auto pb = validators::parse_whole_number(b.first);
        if (pa && pb) return *pa < *pb;
        return pa.has_value() && !pb.has_value();  // whole positions before the others
    });
    std::string joined;
    for (std::size_t i = 0; i < unique.size(); ++i) {
        if (i != 0) joined += ',';
        joined += unique[i].second;
    }
    return joined;
}

double offset_position(std::string_view entry, int width) {
    if (!validators::is_whole_number(entry)) return 0.0;
    const auto metres = validators::parse_whole_number(entry);
    double position = 0.0;
    if (metres) {
        // The conversion to double comes before the multiplication, so a large offset cannot
        // overflow the integer type.
        position = static_cast<double>(*metres) * width / METRES_ACROSS;
    } else {  // beyond 64 bits: as far as the limit on its side
        position =
            validators::strip_blanks(entry).front() == '-' ? -POSITION_LIMIT : POSITION_LIMIT;
    }
    return std::clamp(position, -POSITION_LIMIT, POSITION_LIMIT);
}

Schematic lane_schematic(int width, int height, const std::vector<std::string>& entries) {
    Schematic s;
    const double w = width;
    // Heights count downwards: a height of 200 puts the ground at 150 and the vehicle's top at 150
    // - 61 = 89.
    s.ground = 3.0 * height / 4.0;
    s.ground_line = {{0, cut(s.ground)}, {width, cut(s.ground)}};
    s.admp = {{cut(w / 2 - R_ADMP / 2.0), cut(s.ground - R_ADMP / 2.0)}, R_ADMP};
    s.admp_label = {"ADMP", {cut(w / 2 - 15), cut(s.ground - 20)}};
    const Point camera_eye{width - CAM_W, cut(CAM_H / 2.0 + 2)};
    int n = 1;
    // Sight lines, focus points and labels get one item per entry, so the same index belongs to
    // the same entry; an unreadable entry also takes a number.
    for (const std::string& entry : entries) {
        // The distance is signed and counts from the middle of the picture, where the ADMP mark
        // stands.
        const double p = offset_position(entry, width);
        s.sight_lines.push_back({camera_eye, {cut(w / 2 + p), cut(s.ground - R_FOCUS / 2)}});
        s.focus_points.push_back({{cut(w / 2 + p - R_FOCUS / 2), cut(s.ground - R_FOCUS / 2)},
                                  static_cast<int>(R_FOCUS)});
        s.focus_labels.push_back(
            {"FP" + std::to_string(n++), {cut(w / 2 + p - 10), cut(s.ground + 3)}});
    }
    // Grows with the width up to a cap: 400 gives 2, and from 600 on it stays 3.
    s.axle_distance = std::min(w / 200.0, 3.0);
    s.camera_at = {width - CAM_W, 0};
    s.vehicle_at = {0, cut(s.ground) - VEHICLE_RISE};
    return s;
}

}  // namespace helpers::lane_schematic
