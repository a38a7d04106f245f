// The Make command, the dated backup and the refresh after adding a node.
#pragma once

#include "base/program.h"

namespace talwick {

// Asks for confirmation unless MakeAnswer is "Y", builds and writes ROUTE.FD, says
// "Done!.....". Leaves the screen cleared, light grey on black.
void MakeRouteFile(Program& program);
// Clears the screen and copies ROUTE.FD to MMDD.FD (today's month and day) with trailing
// blanks removed. ROUTE.FD stays in place; with no ROUTE.FD there is nothing to back up.
void BackupRouteFile(Program& program);
// Build, back up, write: after a node has been added. No dialog; the screen cleared.
void RefreshRouteFile(Program& program);

}  // namespace talwick
