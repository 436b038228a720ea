#pragma once
// Tyres, appendage bodies (trailers, semi-trailers, fixed blocks) and middle bodies, which the
// body builders use to complete a vehicle.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vehicle_schema/model.h"

namespace vehicle_schema {

// One tyre per axle: the first centred at size.width / 2 (28 px further right for motorbikes and
// tractors) with its centre on y = size.height + v_shift, then one more per distance.
BitmapPointPairs add_wheels(const std::string& vehicle_type, const Size& size,
                            std::span<const double> axles, int v_shift = 0);

// Walks the appendage pairs of `info` (letter, axle count, ..., tail) and appends their bodies to
// `vehicle` behind `length`. An unknown letter ends the walk with a line on standard output.
void add_appendages(BitmapPointPairs& vehicle, std::vector<std::string> info, int height,
                    int length, std::span<const double> axles, int shrink_up = 0,
                    int shift_down = 0);

// A black body spanning its distances plus one metre.
Image make_trailer(int height, std::span<const double> axles, int shrink_by = 0);

// The black body between a head and a back sprite, or nothing when the axle span is not wider
// than their half widths.
std::optional<Image> make_middle(double front_width, double back_width, int height,
                                 std::span<const double> axles, int shrink_by = 0);

// Sum of distances in pixels, not rounded.
double span_pixels(std::span<const double> axles);

}  // namespace vehicle_schema
