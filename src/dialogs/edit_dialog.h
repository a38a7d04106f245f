#pragma once

#include <filesystem>

#include "base/disk.h"
#include "console/console.h"

namespace talwick {

// How the edit ended: after a change the sysop confirmed, or quit while asking.
enum class EditOutcome { kEdited, kQuit };

EditOutcome EditNodeDialog(Console& console, const Disk& disk);

}  // namespace talwick
