// The one place failures are handled.
#pragma once

#include <filesystem>

#include "base/clock.h"
#include "console/console.h"

namespace talwick {

// Logs the failure to error.txt in `dir`, shows the message, waits for the space bar and
// ends the program's screen as Q does. The caller then exits with status 0.
void ErrorTrap(Console& console, const std::filesystem::path& dir, const Clock& clock);

}  // namespace talwick
