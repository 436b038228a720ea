#pragma once
// Markup that every reader refuses by its bound on the attributes of one start tag, whatever
// that bound is set to: thousands of attributes, far above any bound a reader may choose and
// still refused in a moment.
#include <cstddef>
#include <string>
#include <string_view>

namespace ovu_test {

// An empty element `<name a0="x" a1="x" .../>` of `count` attributes.
inline std::string element_past_the_bounds(std::string_view name, std::size_t count = 5000) {
    std::string out = "<" + std::string(name);
    for (std::size_t i = 0; i < count; ++i) out += " a" + std::to_string(i) + "=\"x\"";
    return out + "/>";
}

// What the refusal of such an element says of it: the bound, whatever its number.
inline constexpr std::string_view PAST_THE_BOUND = "holds more than";

}  // namespace ovu_test
