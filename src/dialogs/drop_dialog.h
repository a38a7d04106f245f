#pragma once

#include <filesystem>

#include "base/disk.h"
#include "console/console.h"

namespace talwick {

// Whether the sysop, having dropped a node, asked for the route file to be made anew.
enum class DropOutcome { kMakeNow, kNotNow };

DropOutcome DropNodeDialog(Console& console, const Disk& disk);

}  // namespace talwick
