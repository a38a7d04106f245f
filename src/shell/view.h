// The View command: writes RUNIT.BAT and runs the viewer on the route file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/system_disk.h"
#include "console/console.h"

namespace talwick {

// In the disk's directory; the viewer is looked for from `install_dir`, where the talwick
// executable lies.
void ViewRouteFile(Console& console, const SystemDisk& disk,
                   const std::filesystem::path& install_dir);

// The absolute entries of a PATH, in order: what the viewer is searched in. Relative and
// empty ones (".", "bin", a trailing ":") would search the node directory.
std::string AbsolutePathEntries(std::string_view path);

}  // namespace talwick
