/*
 * Makes a change of the node list and the route file that follows from it succeed or fail
 * together. Each public function hands InOneStep a lambda that makes its own change, adding the
 * new files to a FileChange and the resulting list to a NodesAfter. InOneStep then adds the backup
 * and route file and commits them all.
 */
#include "route/node_and_route.h"

#include <string>

#include "base/file_change.h"
#include "base/runtime_failure.h"
#include "route/route_changes.h"

namespace talwick {
namespace {

// Runs `change` and, when it changed the list, the backup and the new route file, as one
// change under one lock.
template <typename Change>
auto InOneStep(const Disk& disk, const RouteHeading& heading, const DateTime& today,
               const LockWaitNotice& notice, Change change) {
  try {
    // Taken before `files` is made, so `files` is destroyed first, still under the lock.
    DirLock lock = disk.Lock(notice);
    FileChange files(disk);
    NodesAfter after;
    auto outcome = change(lock, files, after);
    // Empty when the change was refused or had nothing to do, such as a duplicate address: the
    // route file is then not even read.
    if (!files.empty()) {
      // Takes the list from `after`, because the new NODE.DAT is not in place until Commit.
      BackUpAndWriteRouteFile(lock, disk, files, heading.SystemAddress, heading.BbsName, today,
                              after);
      files.Commit();
    }
    return outcome;
  } catch (const PartlyChanged&) {
    // Passed on as it is: some file is new by now, so the ending added below would be untrue.
    throw;
  } catch (const RuntimeFailure& failure) {
    throw RuntimeFailure(std::string(failure.what()) + "; nothing was changed");
  }
}

}  // namespace

StoreOutcome AddNodeAndRoute(const Disk& disk, const RouteHeading& heading,
                             std::string_view address, const HoldFlags& flags,
                             const DateTime& today, const LockWaitNotice& notice) {
  return InOneStep(disk, heading, today, notice,
                   [&](const DirLock& lock, FileChange& files, NodesAfter& after) {
                     return StoreNode(lock, disk, files, address, flags, after);
                   });
}

int DropNodeAndRoute(const Disk& disk, const RouteHeading& heading, std::string_view text,
                     const DateTime& today, const LockWaitNotice& notice) {
  // Dropping no node leaves `files` empty, and the 0 comes back without a commit.
  return InOneStep(disk, heading, today, notice,
                   [&](const DirLock& lock, FileChange& files, NodesAfter& after) {
                     return RemoveNode(lock, disk, files, text, after);
                   });
}

RewriteOutcome EditNodeAndRoute(const Disk& disk, const RouteHeading& heading,
                                std::string_view address, const HoldFlags& flags,
                                const DateTime& today, const LockWaitNotice& notice) {
  return InOneStep(disk, heading, today, notice,
                   [&](const DirLock& lock, FileChange& files, NodesAfter& after) {
                     return RewriteNodeFlags(lock, disk, files, address, flags, after);
                   });
}

ImportResult ImportNodesAndRoute(const Disk& disk, const RouteHeading& heading,
                                 std::span<const ImportedNode> nodes, const DateTime& today,
                                 const LockWaitNotice& notice) {
  return InOneStep(disk, heading, today, notice,
                   [&](const DirLock& lock, FileChange& files, NodesAfter& after) {
                     return ImportNodes(lock, disk, files, nodes, after);
                   });
}

}  // namespace talwick
