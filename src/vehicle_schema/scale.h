#pragma once
// The vehicle scale: a strip under the schematic with one tick per axle on a scale line, each
// axle load above its tick and each axle distance under the middle of its span.
#include <filesystem>
#include <string>
#include <vector>

#include "vehicle_schema/model.h"

namespace vehicle_schema {

// The label font (metric-compatible with the font the labels were laid out for). It is taken
// from its installed place, never from the working folder.
std::filesystem::path notation_font_path();

// A label number: the value rounded to two places (ties to even on the exact stored value) in
// its shortest form that reads back the same, with at least one digit after the point.
std::string format_scale_number(double value);

struct ScaleLine {
    double x1, y1, x2, y2;
};
struct ScaleLabel {
    std::string text;
    double x, y;  // top-left anchor: left end of the first character at the top of the ascent
};
// What one strip shows, in drawing order, before any pixel is touched.
struct ScalePlan {
    int font_size = 0;
    std::vector<ScaleLine> lines;
    std::vector<ScaleLabel> labels;
};

ScalePlan plan_vehicle_scale(const std::vector<double>& weights, const std::vector<double>& axles,
                             int strip_height, double first_axle_x, const std::string& weight_units,
                             const std::string& length_units);

// The strip as an opaque white RGBA image of width x height with black lines and text.
Image generate_vehicle_scale(const std::vector<double>& weights, const std::vector<double>& axles,
                             int width, int height, const AxConfig& axconfig,
                             const std::string& weight_units, const std::string& length_units);

}  // namespace vehicle_schema
