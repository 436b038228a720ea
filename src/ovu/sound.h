#pragma once
// The sound the program plays when the service answers again after a silence.
#include <string>

namespace ovu::sound {

// Loads the "connected" sound. On failure logs "Initializing sound library failed: <why>." at
// ERROR and returns false; the program then plays nothing.
bool init_sound();

// Plays the "connected" sound without waiting for it; any failure is ignored. GUI thread only.
void play_connected();

}  // namespace ovu::sound
