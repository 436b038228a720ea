/*
 * Puts the picture of a vehicle together from ready-placed images. make_vehicle picks the builder
 * for the vehicle type, which returns body parts and wheels with their positions.
 * generate_vehicle_schematic derives the canvas size from those positions, pastes parts, wheels
 * and, when loads are given, the scale strip, and returns the result as a wxImage. Size limits are
 * checked before the canvas is allocated.
 */
#include "vehicle_schema/vehicle_schema.h"

#include <stdexcept>

#include "vehicle_schema/bodies.h"
#include "vehicle_schema/scale.h"

namespace vehicle_schema {

namespace {

// Neither side of a picture may exceed what the drawing layer (Cairo) can paint on and show.
constexpr long long MAX_SIDE = 32767;

int right_edge(const Part& part) { return round_even(part.point.x + part.image.width()); }
int bottom_edge(const Part& part) { return round_even(part.point.y + part.image.height()); }

}  // namespace

VehicleParts make_vehicle(std::span<const double> axles, const AxConfig& axconfig) {
    const std::string vehicle = get_type(axconfig);
    // This case returns before axconfig is dereferenced below.
    if (vehicle == UNCATEGORIZED) return make_uncategorized(axles);

    const std::vector<std::string> info = split_code(*axconfig).items;
    if (vehicle == CAR || vehicle == VAN) return make_car_or_van(axles, vehicle, info);
    if (vehicle == LIGHT || vehicle == HEAVY) return make_truck(axles, vehicle, info);
    if (vehicle == BUS) return make_bus(axles, info);
    // Every type not named above ends up here, so a new type needs its own branch before this
    // line.
    return make_bike_or_tractor(axles, vehicle, info);
}

wxImage generate_vehicle_schematic(const std::vector<double>& axle_distances,
                                   const AxConfig& axconfig,
                                   const std::optional<std::vector<double>>& weights,
                                   const std::string& weight_units,
                                   const std::string& length_units) {
    const VehicleParts vehicle = make_vehicle(axle_distances, axconfig);
    const auto& parts = vehicle.vehicle_parts;
    const auto& wheels = vehicle.wheels;
    if (parts.empty() && wheels.empty()) {
        throw std::logic_error("The vehicle schematic has nothing to draw.");
    }

    // The size is read from single elements instead of a search over all: the last part gives the
    // right edge and the last wheel the bottom. Builders must therefore keep that order, or the
    // picture is cut off.
    const int vehicle_width = parts.empty() ? right_edge(wheels.back()) : right_edge(parts.back());
    const int vehicle_height =
        wheels.empty() ? bottom_edge(parts.front()) : bottom_edge(wheels.back());
    // The strip adds half the vehicle height: a vehicle 120 pixels high gets 60 for the scale and
    // a canvas of 180.
    const int scale_height = weights ? round_even(vehicle_height / 2.0) : 0;

    // The sum is formed as long long so that two large int heights cannot overflow before the
    // comparison.
    if (vehicle_width > MAX_SIDE ||
        vehicle_height + static_cast<long long>(scale_height) > MAX_SIDE) {
        throw std::range_error("The vehicle schematic would be " + std::to_string(vehicle_width) +
                               " x " + std::to_string(vehicle_height + scale_height) +
                               " pixels, more than can be drawn.");
    }
    Image canvas =
        Image::blank(Image::Mode::RGBA, vehicle_width, vehicle_height + scale_height, *wxWHITE);
    for (const Part& part : parts) canvas.paste(part.image, part.point.x, part.point.y);
    // Wheels come after the body parts so that they lie on top where both overlap.
    for (const Part& part : wheels) canvas.paste(part.image, part.point.x, part.point.y);
    if (weights) {
        const Image strip =
            generate_vehicle_scale(*weights, axle_distances, vehicle_width, scale_height, axconfig,
                                   weight_units, length_units);
        canvas.paste(strip, 0, vehicle_height);
    }
    if (canvas.empty()) {
        throw std::runtime_error("The vehicle schematic would be " +
                                 std::to_string(canvas.width()) + " x " +
                                 std::to_string(canvas.height()) + " pixels.");
    }
    return canvas.wx();
}

}  // namespace vehicle_schema
