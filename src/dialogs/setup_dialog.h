// The set-up dialog: the three configuration texts and the first nodes.
#pragma once

#include <filesystem>

#include "base/file_system.h"
#include "console/console.h"

namespace talwick {

void SetUpDialog(Console& console, const std::filesystem::path& dir, const FileSystem& disk);

}  // namespace talwick
