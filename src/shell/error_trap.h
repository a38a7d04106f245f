// The one place failures are handled.
#pragma once

#include "base/program.h"
#include "base/runtime_failure.h"

namespace talwick {

// Logs the failure to error.txt, shows the message, waits for the space bar and ends
// the program's screen as Q does. The caller then exits with status 0. A link the
// program did not follow (`failure`, or error.txt itself) is named with its owner below
// the message.
void ErrorTrap(Program& program, const RuntimeFailure* failure);

}  // namespace talwick
