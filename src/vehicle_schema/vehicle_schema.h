#pragma once
// The vehicle schematic renderer: a side view of one weighed vehicle drawn from its axle
// configuration code, axle distances and, optionally, axle loads. Call it on the GUI thread.
#include <wx/image.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vehicle_schema/model.h"

namespace vehicle_schema {

// The body builder of the code's class lays the vehicle out.
VehicleParts make_vehicle(std::span<const double> axles, const AxConfig& axconfig);

// The schematic as an opaque RGBA image: the vehicle at 25 px per metre, with the vehicle scale
// underneath when loads are given. Loads are written unchanged followed by `weight_units`,
// distances in metres followed by `length_units`. Throws on a missing sprite or a malformed
// code.
wxImage generate_vehicle_schematic(const std::vector<double>& axle_distances,
                                   const AxConfig& axconfig,
                                   const std::optional<std::vector<double>>& weights = std::nullopt,
                                   const std::string& weight_units = "kN",
                                   const std::string& length_units = "m");

}  // namespace vehicle_schema
