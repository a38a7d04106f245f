// The node changes of the command line, each together with the route file that follows
// from it, in one step under the directory's lock: a failed change changes nothing.
// Every file a change leaves (the new NODE.DAT, today's backup, the new ROUTE.FD) is
// written whole and flushed first; only then are they renamed into place, so that a
// failure leaves every file as it was and a retry starts afresh.
#pragma once

#include <span>
#include <string_view>

#include "base/clock.h"
#include "base/dir_lock.h"
#include "base/disk.h"
#include "nodes/node_changes.h"
#include "nodes/node_import.h"

namespace talwick {

// SystemAddress and BbsName, the heading of the route file.
struct RouteHeading {
  std::string_view SystemAddress;
  std::string_view BbsName;
};

// Stores the node as StoreNode does, then backs up and writes the route file as
// RefreshRouteFile does. When any of the files cannot be written, the RuntimeFailure says
// that nothing was changed (or, should a rename back fail, which file is new).
StoreOutcome AddNodeAndRoute(const Disk& disk, const RouteHeading& heading,
                             std::string_view address, const HoldFlags& flags,
                             const DateTime& today, const LockWaitNotice& notice);
// Removes the nodes as RemoveNode does, then backs up and makes the route file; the same
// when that fails. How many nodes it removed (none: nothing else is done).
int DropNodeAndRoute(const Disk& disk, const RouteHeading& heading, std::string_view text,
                     const DateTime& today, const LockWaitNotice& notice);
// Rewrites the flags as RewriteNodeFlags does, then backs up and makes the route file;
// the same when that fails.
RewriteOutcome EditNodeAndRoute(const Disk& disk, const RouteHeading& heading,
                                std::string_view address, const HoldFlags& flags,
                                const DateTime& today, const LockWaitNotice& notice);

// Merges the nodes as ImportNodes does, then backs up and writes the route file as
// RefreshRouteFile does, once; the same when that fails. With nothing to change, or the
// list too full for the new nodes, nothing else is done.
ImportResult ImportNodesAndRoute(const Disk& disk, const RouteHeading& heading,
                                 std::span<const ImportedNode> nodes, const DateTime& today,
                                 const LockWaitNotice& notice);

}  // namespace talwick
