// TALWICK.CFG: the system's FidoNet address, the BBS name and the sysop's name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/dir_lock.h"
#include "base/program.h"

namespace talwick {

// Lines 1-3 of TALWICK.CFG in `dir`, each without its trailing blanks; fewer where the
// file has fewer lines. RuntimeFailure when the file is missing or holds no line at all.
std::vector<std::string> ReadConfiguration(const std::filesystem::path& dir);
// Loads lines 1-3 into SystemAddress, BbsName and SysopName (trailing blanks removed).
// RuntimeFailure when the file is missing or holds no line at all.
void LoadConfiguration(Program& program);
// The values lines 1-3 of a configuration file's bytes give, each without its trailing
// blanks; fewer where the file has fewer lines. CR LF, a lone LF and a lone CR each end
// a line.
std::vector<std::string> ConfigurationValues(std::string_view bytes);
// Writes the three lines, each with its trailing blanks removed and CR LF, replacing
// the file whole, under the directory's lock.
void WriteConfiguration(const std::filesystem::path& dir, std::string_view address,
                        std::string_view bbs, std::string_view sysop, const LockWaitNotice& notice);

}  // namespace talwick
