// The set-up dialog: the three configuration texts and the first nodes.
#pragma once

#include <filesystem>

#include "console/console.h"

namespace talwick {

void SetUpDialog(Console& console, const std::filesystem::path& dir);

}  // namespace talwick
