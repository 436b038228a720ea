#pragma once
// Stand-ins for the commands the main window offers before they exist: a menu item or button
// says that its command is not available yet; an event handler does nothing. Each is replaced
// by the real command in default_command_targets() as it arrives.
#include <optional>
#include <string>

#include "ovu/command_targets.h"

namespace ovu::interim {

// Logs "<label>: not available yet." at INFO and shows it in a box.
void not_available(ZelvoOv& ovu, const std::string& label);

// Fills every target whose command does not exist yet.
void add_stand_ins(CommandTargets& targets);

}  // namespace ovu::interim
