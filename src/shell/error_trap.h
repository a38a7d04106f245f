// The one place failures are handled.
#pragma once

#include "base/program.h"

namespace talwick {

// Logs the failure to error.txt, shows the message, waits for the space bar and ends
// the program's screen as Q does. The caller then exits with status 0.
void ErrorTrap(Program& program);

}  // namespace talwick
