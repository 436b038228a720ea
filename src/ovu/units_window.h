#pragma once
// The Units window: one radio box per quantity of the vehicle values. Closing it stores the
// selection in ovu.conf's Units section and in the window's current units.
#include <string>
#include <string_view>

namespace ovu::units_window {

inline constexpr char WINDOW_NAME[] = "change_units";

// "cm [centimeter]".
std::string format_choice(std::string_view symbol, std::string_view name);

// The unit of a choice label: its text before the first blank.
std::string unit_of_label(std::string_view label);

}  // namespace ovu::units_window
