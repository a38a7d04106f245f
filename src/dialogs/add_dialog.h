/*
 * Runs the sysop's add-node dialog until a quit, a declined further node or a full list.
 */
#pragma once

#include <filesystem>

#include "base/clock.h"
#include "base/disk.h"
#include "config/config_file.h"
#include "console/console.h"

namespace talwick {

void AddNodesDialog(Console& console, const Disk& disk, const Configuration& configuration,
                    const Clock& clock);

}  // namespace talwick
