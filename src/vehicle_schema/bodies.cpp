/*
 * Lays out each vehicle class as body parts plus tyres. A builder loads the class's sprites,
 * places the head through MainUnit, adds a middle or rear body sized from the first axle
 * distances, and passes the remaining code items and distances to add_appendages. The tyres are
 * computed separately from the head's box, so both lists share one coordinate system in which the
 * head starts at x = 0. Code items are expected in the order that split_code yields, with the main
 * axle count in front.
 */
#include "vehicle_schema/bodies.h"

#include <stdexcept>

#include "vehicle_schema/appendages.h"

namespace vehicle_schema {

namespace {

// A code without digits has no items at all, so the empty list is caught here before front() is
// called on it.
int main_count(const std::vector<std::string>& info) {
    if (info.empty()) {
        throw std::invalid_argument(
            "The axle configuration code has no axle count after its class letter.");
    }
    return code_count(info.front());
}

std::vector<std::string> without_first(const std::vector<std::string>& info, size_t n = 1) {
    if (info.size() <= n) return {};
    return {info.begin() + static_cast<long>(n), info.end()};
}

// The head sprite at the left edge with its bottom edge on the middle line of the panel.
struct MainUnit {
    BitmapPointPairs parts;
    int shift_down;
    int length;
    int height;

    // The top is 50 minus the head's height: a head 40 px high starts at y = 10. `length` is the
    // running right edge, where the next part begins, while `height` stays that of the head.
    explicit MainUnit(const Image& head)
        : shift_down(round_even(VEHICLE_PANEL_HEIGHT / 2.0) - head.height()),
          length(head.width()),
          height(head.height()) {
        parts.push_back({head, {0.0, static_cast<double>(shift_down)}});
    }

    // Places `image` directly behind the unit so far, `drop` px below the unit's top.
    void append(const Image& image, int drop = 0) {
        parts.push_back(
            {image, {static_cast<double>(length), static_cast<double>(shift_down + drop)}});
        length += image.width();
    }

    // The tyres' axle box: centred under the head, on the line y = 50.
    Size wheel_box(const Image& head) const {
        return {static_cast<double>(head.width()), static_cast<double>(height + shift_down)};
    }
};

}  // namespace

VehicleParts make_car_or_van(std::span<const double> axles, const std::string& vehicle_type,
                             const std::vector<std::string>& info) {
    const std::vector<Image> sprites = get_bitmaps(vehicle_type);
    const Image& head = sprites.at(0);
    const Image& back = sprites.at(1);
    // N axles have N - 1 distances between them. For "C2T1" with {2.4, 3.0}, the car takes 2.4 and
    // the trailer 3.0, the gap from the car's last axle to its own. A count of 0 gives -1, which
    // the distance helpers clamp to 0.
    const int vehicle_axles = main_count(info) - 1;

    MainUnit unit(head);
    if (auto middle = make_middle(unit.length, back.width(), unit.height,
                                  first_distances(axles, vehicle_axles))) {
        unit.append(*middle);
    }
    unit.append(back);
    add_appendages(unit.parts, without_first(info), unit.height, unit.length,
                   distances_from(axles, vehicle_axles), 0, unit.shift_down);
    // The parts are moved out before wheel_box runs, which works because wheel_box reads just the
    // integers of `unit` and the head sprite.
    return {std::move(unit.parts), add_wheels(vehicle_type, unit.wheel_box(head), axles)};
}

VehicleParts make_truck(std::span<const double> axles, const std::string& vehicle_type,
                        const std::vector<std::string>& info) {
    // Copied, not bound by reference: the vector from get_bitmaps is gone after this statement.
    const Image head = get_bitmaps(vehicle_type).at(0);
    const int vehicle_axles = main_count(info) - 1;

    MainUnit unit(head);
    unit.append(make_truck_back(unit.length, unit.height, first_distances(axles, vehicle_axles)));
    add_appendages(unit.parts, without_first(info), unit.height, unit.length,
                   distances_from(axles, vehicle_axles), 0, unit.shift_down);
    return {std::move(unit.parts), add_wheels(vehicle_type, unit.wheel_box(head), axles)};
}

// The first axle is under the middle of the head, so half the head's width is taken off. With a
// head of 60 px and 4 m of distances: 100 - 30 + 17 = 87 px, ending at x = 147, 17 px behind the
// last axle at 130. A total below zero makes make_rectangle throw.
Image make_truck_back(int front_width, int height, std::span<const double> axles) {
    const int axle_distance = round_even(span_pixels(axles));
    const int extra_length = round_even(axle_distance - front_width / 2.0);
    return make_rectangle(extra_length + round_even(PIXEL_PER_METER * 2 / 3.0), height);
}

VehicleParts make_bus(std::span<const double> axles, std::vector<std::string> info) {
    const std::vector<Image> sprites = get_bitmaps(BUS);
    const Image& head = sprites.at(0);
    const Image& back = sprites.at(1);
    const bool joined_semi = info.size() > 1 && info[1] == "S";
    int bus_axles = main_count(info) - 1;
    if (joined_semi) {
        if (info.size() < 3) {
            throw std::invalid_argument(
                "The axle configuration code ends with S but gives no axle count for it.");
        }
        // The joined part counts as bus: "B2S1" gives 1 + 1 = 2 distances, and the middle body
        // spans both.
        bus_axles += code_count(info[2]);
    }

    MainUnit unit(head);
    if (auto middle = make_middle(head.width(), back.width(), unit.height,
                                  first_distances(axles, bus_axles))) {
        unit.append(*middle);
        if (joined_semi) {
            const Image link = getImage(sprite_path(BUS, LINK));
            // first_distances shortens a list that is too small without complaint, but the index
            // below does not, so the range is checked first.
            if (bus_axles < 1 || static_cast<size_t>(bus_axles) > axles.size()) {
                throw std::out_of_range("The bus has " + std::to_string(axles.size()) +
                                        " axle distances, too few for its axle configuration "
                                        "code.");
            }
            const double x = round_even(head.width() / 2.0) +
                             PIXEL_PER_METER * axles[static_cast<size_t>(bus_axles - 1)];
            // Added directly instead of through append, so the link lies over the middle body and
            // `length` does not grow.
            unit.parts.push_back({link, {x, static_cast<double>(unit.shift_down)}});
            // Leaves the joined part's count in front, where the call below drops it like a main
            // count: {"2", "S", "1", "T", "2", ""} becomes {"1", "T", "2", ""}, then {"T", "2",
            // ""}.
            info = without_first(info, 2);
        }
    }
    unit.append(back);
    add_appendages(unit.parts, without_first(info), unit.height, unit.length,
                   distances_from(axles, bus_axles), 0, unit.shift_down);
    return {std::move(unit.parts), add_wheels(BUS, unit.wheel_box(head), axles, -3)};
}

VehicleParts make_bike_or_tractor(std::span<const double> axles, const std::string& vehicle_type,
                                  const std::vector<std::string>& info) {
    const std::vector<Image> sprites = get_bitmaps(vehicle_type);
    const Image& head = sprites.at(0);
    const Image& back = sprites.at(1);
    const int vehicle_axles = main_count(info) - 1;
    const bool tractor = vehicle_type == TRACTOR;
    // The two shifts are the margins above and below the band. A tractor's band is 15 + 13 = 28 px
    // lower than its head and starts 15 px down, which leaves 13 px free at the bottom.
    const int top_shift = tractor ? 15 : 4;
    const int bottom_shift = tractor ? 13 : 3;

    MainUnit unit(head);
    // The middle body is a band between the wheels that the head and back sprites contain.
    if (auto middle =
            make_middle(unit.length, back.width(), unit.height,
                        first_distances(axles, vehicle_axles), top_shift + bottom_shift)) {
        unit.append(*middle, top_shift);
    }
    unit.append(back);
    add_appendages(unit.parts, without_first(info), unit.height, unit.length,
                   distances_from(axles, vehicle_axles), TRACTOR_TIRE, unit.shift_down);

    BitmapPointPairs wheels;
    // Two axles are already in the sprites, so three distances (four axles) give two tyres, and a
    // single distance gives none. The check also guards axles[1] and subspan(2).
    if (axles.size() > 1) {
        // add_wheels halves this width to find the first tyre's centre. `unit.length` still ends
        // at the back sprite, as add_appendages works on its own copy of the length.
        const double w = unit.length + PIXEL_PER_METER * axles[0] + PIXEL_PER_METER * axles[1];
        wheels = add_wheels(vehicle_type, {w, static_cast<double>(unit.height + unit.shift_down)},
                            axles.subspan(2), -6);
    }
    return {std::move(unit.parts), std::move(wheels)};
}

// No head is drawn; its size just positions the tyres, whose centres lie at the head's height
// rather than at y = 50. One tyre appears even without distances.
VehicleParts make_uncategorized(std::span<const double> axles) {
    const Image heavy_head = get_bitmaps(HEAVY).at(0);
    const Size box{static_cast<double>(heavy_head.width()),
                   static_cast<double>(heavy_head.height())};
    return {{}, add_wheels(UNCATEGORIZED, box, axles)};
}

}  // namespace vehicle_schema
