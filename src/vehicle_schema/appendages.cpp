/*
 * Turns axle distances in metres into positioned images at 25 px per metre: tyres, appendage
 * bodies and the band between head and back. The body builders place their main unit first, then
 * add_appendages walks the remaining code pairs, giving each appendage its share of the distances
 * and setting its body behind the previous one. Parts join the caller's list in paste order, so
 * later ones cover earlier ones.
 */
#include "vehicle_schema/appendages.h"

#include <iostream>
#include <numeric>

namespace vehicle_schema {

double span_pixels(std::span<const double> axles) {
    return std::accumulate(axles.begin(), axles.end(), 0.0) * PIXEL_PER_METER;
}

BitmapPointPairs add_wheels(const std::string& vehicle_type, const Size& size,
                            std::span<const double> axles, int v_shift) {
    const Image tyre = getImage(sprite_path(vehicle_type, TIRE));
    // The first two wheels of motorbikes and tractors are part of their sprites.
    const int h_shift = (vehicle_type == BIKE || vehicle_type == TRACTOR) ? 28 : 0;
    double x = size.width / 2 - tyre.width() / 2.0 + h_shift;
    const double y = size.height - tyre.height() / 2.0 + v_shift;

    BitmapPointPairs wheels{{tyre, {x, y}}};
    for (const double d : axles) {
        // Each step is rounded on its own: two distances of 2.5 m move the tyre 62 + 62 = 124 px,
        // while span_pixels gives 125.
        x += round_even(d * PIXEL_PER_METER);
        wheels.push_back({tyre, {x, y}});
    }
    return wheels;
}

void add_appendages(BitmapPointPairs& vehicle, std::vector<std::string> info, int height,
                    int length, std::span<const double> axles, int shrink_up, int shift_down) {
    size_t cursor = 0;
    size_t next = 0;
    // A pair needs two items, so the lone tail is never read: {"T", "2", ""} runs once, then 3 - 2
    // = 1 stops the loop.
    while (info.size() - next > 1) {
        const int count = code_count(info[next + 1]);
        const std::string& letter = info[next];
        const auto own = first_distances(distances_from(axles, static_cast<long>(cursor)), count);

        Image body;
        if (letter == "T") {
            body = make_trailer(height, own, shrink_up);
        } else if (letter == "D") {
            body = make_rectangle(50, height, shrink_up);
        } else if (letter == "S") {
            // The white strip cuts the upper two thirds just behind the front part, leaving the
            // lower third as the coupling; `vehicle` must therefore not be empty.
            const int semi_gap = round_even(height / 3.0);
            const Image fill_space = make_rectangle(1, height - semi_gap);
            const Image clear_space = make_rectangle(1, height - semi_gap, 0, "white");
            vehicle.push_back(
                {clear_space,
                 {vehicle.front().image.width() + 1.0, static_cast<double>(shift_down)}});
            vehicle.push_back(
                {fill_space, {static_cast<double>(length), static_cast<double>(shift_down)}});
            body = make_trailer(height, own, shrink_up);
        } else if (letter.empty()) {
            return;
        } else {
            // Deliberately not a log line or a message: a bad code only shortens the drawing.
            std::cout << letter << " is not a valid appendage!" << std::endl;
            return;
        }
        vehicle.push_back({body, {length + 1.0, static_cast<double>(shift_down)}});
        length += body.width() + 1;
        next += 2;
        // The distances are used up even by "D", whose width ignores them, so the next appendage
        // starts at its own.
        cursor += static_cast<size_t>(count);
    }
}

Image make_trailer(int height, std::span<const double> axles, int shrink_by) {
    return make_rectangle(round_even(span_pixels(axles)) + PIXEL_PER_METER, height, shrink_by);
}

std::optional<Image> make_middle(double front_width, double back_width, int height,
                                 std::span<const double> axles, int shrink_by) {
    const int axle_distance = round_even(span_pixels(axles));
    if (axle_distance > round_even(front_width / 2 + back_width / 2)) {
        // Half of each sprite lies between the axles: widths of 40 and 40 with 60 px between axles
        // leave a 20 px band.
        const int extra_length = round_even(axle_distance - front_width / 2 - back_width / 2);
        return make_rectangle(extra_length, height, shrink_by);
    }
    return std::nullopt;
}

}  // namespace vehicle_schema
