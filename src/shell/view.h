// The View command: writes RUNIT.BAT and runs the viewer on the route file.
#pragma once

#include <filesystem>

#include "console/console.h"

namespace talwick {

// In `dir`; the viewer is looked for from `install_dir`, where the talwick executable lies.
void ViewRouteFile(Console& console, const std::filesystem::path& dir,
                   const std::filesystem::path& install_dir);

}  // namespace talwick
