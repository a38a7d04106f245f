// RUNIT.BAT, the View command's batch file: written before the viewer runs and taken
// away at the next menu pass, each under the directory's lock, so that the start-up
// clean-up of another talwick never meets its temporary file half written.
#pragma once

#include <string_view>

#include "base/dir_lock.h"
#include "base/disk.h"

namespace talwick {

inline constexpr std::string_view kBatchFileName = "RUNIT.BAT";

// Writes the four lines anew, replacing any earlier file whole.
void WriteBatchFile(const Disk& disk, const LockWaitNotice& notice);

// Removes the file. A missing one is created first and then removed, so a directory
// that cannot be written fails here every pass, whether or not the file was there. An
// existing one (or a trusted link) is only removed.
void RemoveBatchFile(const Disk& disk, const LockWaitNotice& notice);

}  // namespace talwick
