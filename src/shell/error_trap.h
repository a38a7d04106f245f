// The one place failures are handled.
#pragma once

#include <string_view>

#include "base/clock.h"
#include "base/disk.h"
#include "base/runtime_failure.h"
#include "console/console.h"

namespace talwick {

inline constexpr std::string_view kErrorLogName = "error.txt";

// Logs the failure to error.txt of the disk, shows the message, waits for the space bar and
// ends the program's screen as Q does. The caller then exits with status 0. A link the
// program did not follow (`failure`, or error.txt itself) is named with its owner below
// the message.
void ErrorTrap(Console& console, const Disk& disk, const Clock& clock,
               const RuntimeFailure* failure);

}  // namespace talwick
