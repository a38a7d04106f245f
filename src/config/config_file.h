// TALWICK.CFG: the system's FidoNet address, the BBS name and the sysop's name.
#pragma once

#include <filesystem>
#include <string_view>

#include "shell/program.h"

namespace talwick {

// Loads lines 1-3 into SystemAddress, BbsName and SysopName (trailing blanks removed).
// RuntimeFailure when the file is missing or holds no line at all.
void LoadConfiguration(Program& program);
// Writes the three lines, each with its trailing blanks removed and CR LF, replacing
// the file whole.
void WriteConfiguration(const std::filesystem::path& dir, std::string_view address,
                        std::string_view bbs, std::string_view sysop);

}  // namespace talwick
