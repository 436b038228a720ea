#pragma once
// The window's side of the alive poll: starting a poll, recording whether the service
// answered, and the connection LED. The poll's loop itself is helpers::i_alive; it hands every
// cycle to the GUI thread, so all of these run there.
#include <wx/bitmap.h>

#include <functional>
#include <string>

namespace ovu {

class ZelvoOv;

// Records whether the last contact with the service succeeded: the sound, "Connected" and
// the monitor toggle on each change to alive, then the flag, then the LED.
void set_i_alive(ZelvoOv& ovu, bool status);

// Shows LED state `led_type` ("gray", "green", "red") in the status bar of the main window.
void change_led(const std::string& led_type);

// The bitmap of an LED state. The status bar's LED table takes this place once it exists;
// until then the image is loaded here, once per state.
using LedLoader = std::function<wxBitmap(const std::string& state)>;
void set_led_loader(LedLoader loader);  // empty: the built-in loader
wxBitmap led_bitmap(const std::string& state);

// The connection sound: plays once, without waiting; a sound that cannot play is skipped.
// Tests count it through set_connected_sound.
void play_connected();
void set_connected_sound(std::function<void()> sound);  // empty: the built-in player

}  // namespace ovu
