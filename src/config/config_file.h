// TALWICK.CFG: the system's FidoNet address, the BBS name and the sysop's name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/dir_lock.h"
#include "base/disk.h"

namespace talwick {

inline constexpr std::string_view kConfigFileName = "TALWICK.CFG";

// Lines 1-3 of TALWICK.CFG: the system's address, the BBS name and the sysop's name.
struct Configuration {
  std::string SystemAddress;
  std::string BbsName;
  std::string SysopName;
};

// Lines 1-3 of TALWICK.CFG of the disk, each without its trailing blanks; fewer where the
// file has fewer lines. RuntimeFailure when the file is missing or holds no line at all.
std::vector<std::string> ReadConfiguration(const Disk& disk);
// The bytes of the configuration file `name` as far as its third line, read a piece at a
// time: a file of any size takes no more memory than that. Nothing when it is missing;
// RuntimeFailure when it cannot be read, or when the three lines are not over within 1 MiB.
std::optional<std::string> ReadConfigurationBytes(const Disk& disk, std::string_view name);
// Lines 1-3 of TALWICK.CFG of the disk (trailing blanks removed); a value whose line is
// missing is empty. RuntimeFailure when the file is missing or holds no line at all.
Configuration LoadConfiguration(const Disk& disk);
// The values lines 1-3 of a configuration file's bytes give, each without its trailing
// blanks; fewer where the file has fewer lines. CR LF, a lone LF and a lone CR each end
// a line.
std::vector<std::string> ConfigurationValues(std::string_view bytes);
// Writes the three lines, each with its trailing blanks removed and CR LF, replacing
// the file whole, under the directory's lock.
void WriteConfiguration(const Disk& disk, std::string_view address, std::string_view bbs,
                        std::string_view sysop, const LockWaitNotice& notice);

}  // namespace talwick
