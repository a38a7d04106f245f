// Rebuilds a lost NODE.DAT from a route file this program wrote.
#pragma once

#include <cstddef>
#include <filesystem>

#include "base/dir_lock.h"
#include "base/disk.h"

namespace talwick {

enum class RecoverOutcome {
  kRecovered,
  kNodeListExists,  // NODE.DAT is there (in any spelling): nothing is written
  kNotRouteFile,    // the file is no route text of this program: nothing is written
};

struct Recovery {
  RecoverOutcome outcome = RecoverOutcome::kRecovered;
  size_t nodes = 0;  // kRecovered: how many records NODE.DAT holds now
  size_t line = 0;   // kNotRouteFile: the first line that does not fit
};

// Under the directory's lock, in one step: reads the nodes of `route_file` (ROUTE.FD, or a
// dated backup MMDD.FD without trailing blanks) from the node lines of schedule @, and
// each one's hold flags from its release lines in schedules A to D (released N, held Y);
// then holds the whole file against the route text of those nodes and, only when every
// line fits, writes them as NODE.DAT of the disk. `route_file` is a path as the sysop
// gave it.
Recovery RecoverNodeList(const Disk& disk, const std::filesystem::path& route_file,
                         const LockWaitNotice& notice);

}  // namespace talwick
