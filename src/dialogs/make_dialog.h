// The Make command, the dated backup and the refresh after adding a node.
#pragma once

#include <filesystem>

#include "base/clock.h"
#include "base/disk.h"
#include "config/config_file.h"
#include "console/console.h"

namespace talwick {

// Whether the Make command asks before it builds: an edit the sysop confirmed answers
// for it, and goes on answering for every later Make until an edit is quit.
enum class MakeAnswer { kAsk, kYes };

// Asks for confirmation unless `answer` is kYes, builds and writes ROUTE.FD, says
// "Done!.....". Leaves the screen cleared, light grey on black.
void MakeRouteFile(Console& console, const Disk& disk, const Configuration& configuration,
                   MakeAnswer answer);
// Clears the screen and copies ROUTE.FD to MMDD.FD (today's month and day) with trailing
// blanks removed. ROUTE.FD stays in place; with no ROUTE.FD there is nothing to back up.
void BackupRouteFile(Console& console, const Disk& disk, const Clock& clock);
// Build, back up, write: after a node has been added. No dialog; the screen cleared.
void RefreshRouteFile(Console& console, const Disk& disk, const Configuration& configuration,
                      const Clock& clock);

}  // namespace talwick
