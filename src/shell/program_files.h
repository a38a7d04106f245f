// The program's own files, together: what the start-up clean-up may take away.
#pragma once

#include <string_view>

#include "base/dir_lock.h"
#include "base/disk.h"

namespace talwick {

// Whether `name` (any spelling) is one of the files the program replaces: TALWICK.CFG,
// NODE.DAT, ROUTE.FD, RUNIT.BAT and the dated backups MMDD.FD.
bool IsReplacedFileName(std::string_view name);

// Removes what a change killed midway left behind: the temporary and kept files of the
// program's own files, under the directory's lock.
void RemoveLeftoverTemporaryFiles(const Disk& disk, const LockWaitNotice& notice);

}  // namespace talwick
