#pragma once

#include <filesystem>

#include "base/file_system.h"
#include "console/console.h"

namespace talwick {

// Whether the sysop, having dropped a node, asked for the route file to be made anew.
enum class DropOutcome { kMakeNow, kNotNow };

DropOutcome DropNodeDialog(Console& console, const std::filesystem::path& dir,
                           const FileSystem& disk);

}  // namespace talwick
