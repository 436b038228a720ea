#pragma once
// Stand-ins for the handlers the main window binds before their commands exist: each does
// nothing. Each is replaced by the real command in default_command_targets() as it arrives.
#include "ovu/command_targets.h"

namespace ovu::interim {

// Fills every target whose command does not exist yet.
void add_stand_ins(CommandTargets& targets);

}  // namespace ovu::interim
