#pragma once
// The body builders: each turns one vehicle class's code items and axle distances into its body
// parts and tyres.
#include <span>
#include <string>
#include <vector>

#include "vehicle_schema/model.h"

namespace vehicle_schema {

// `info` is the code without its class prefix: main count, appendage letter, count, ..., tail.
VehicleParts make_car_or_van(std::span<const double> axles, const std::string& vehicle_type,
                             const std::vector<std::string>& info);
VehicleParts make_truck(std::span<const double> axles, const std::string& vehicle_type,
                        const std::vector<std::string>& info);
// The truck's black rear body, reaching 17 px behind its last axle.
Image make_truck_back(int front_width, int height, std::span<const double> axles);
VehicleParts make_bus(std::span<const double> axles, std::vector<std::string> info);
VehicleParts make_bike_or_tractor(std::span<const double> axles, const std::string& vehicle_type,
                                  const std::vector<std::string>& info);
// Tyres only, laid out against the Heavy head's size.
VehicleParts make_uncategorized(std::span<const double> axles);

}  // namespace vehicle_schema
