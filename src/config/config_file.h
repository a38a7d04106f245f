// TALWICK.CFG: the system's FidoNet address, the BBS name and the sysop's name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/dir_lock.h"

namespace talwick {

// Lines 1-3 of TALWICK.CFG: the system's address, the BBS name and the sysop's name.
struct Configuration {
  std::string SystemAddress;
  std::string BbsName;
  std::string SysopName;
};

// Lines 1-3 of TALWICK.CFG in `dir`, each without its trailing blanks; fewer where the
// file has fewer lines. RuntimeFailure when the file is missing or holds no line at all.
std::vector<std::string> ReadConfiguration(const std::filesystem::path& dir);
// The bytes of the configuration file `path` as far as its third line, read a piece at a
// time: a file of any size takes no more memory than that. RuntimeFailure when it cannot
// be read, or when the three lines are not over within 1 MiB.
std::string ReadConfigurationBytes(const std::filesystem::path& path);
// Lines 1-3 of TALWICK.CFG in `dir` (trailing blanks removed); a value whose line is
// missing is empty. RuntimeFailure when the file is missing or holds no line at all.
Configuration LoadConfiguration(const std::filesystem::path& dir);
// The values lines 1-3 of a configuration file's bytes give, each without its trailing
// blanks; fewer where the file has fewer lines. CR LF, a lone LF and a lone CR each end
// a line.
std::vector<std::string> ConfigurationValues(std::string_view bytes);
// Writes the three lines, each with its trailing blanks removed and CR LF, replacing
// the file whole, under the directory's lock.
void WriteConfiguration(const std::filesystem::path& dir, std::string_view address,
                        std::string_view bbs, std::string_view sysop, const LockWaitNotice& notice);

}  // namespace talwick
