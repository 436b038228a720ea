#pragma once
// The connection LED's pictures: one 19 x 19 bitmap per colour of helpers::consts::LEDS(),
// loaded by the status bar step before the LED window exists. Read on the GUI thread only.
#include <wx/bitmap.h>

#include <string_view>

namespace ovu::status_leds {

// Loads the pictures, in the order gray, red, green. A picture that cannot be loaded is logged
// at ERROR and becomes an empty (transparent) LED; the others still load.
void load_leds();

// The bitmap of `colour` ("gray", "red", "green"); an empty bitmap for any other colour or
// before load_leds.
const wxBitmap& led(std::string_view colour);

}  // namespace ovu::status_leds
