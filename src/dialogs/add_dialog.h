/*
 * Runs the add-node dialog: asks for address and hold flags, stores the node, renews the route
 * file.
 */
#pragma once

#include <filesystem>

#include "base/clock.h"
#include "base/file_system.h"
#include "config/config_file.h"
#include "console/console.h"

namespace talwick {

void AddNodesDialog(Console& console, const std::filesystem::path& dir, const FileSystem& disk,
                    const Configuration& configuration, const Clock& clock);

}  // namespace talwick
