// The set-up dialog: the three configuration texts and the first nodes.
#pragma once

#include <filesystem>

#include "base/disk.h"
#include "console/console.h"

namespace talwick {

void SetUpDialog(Console& console, const Disk& disk);

}  // namespace talwick
