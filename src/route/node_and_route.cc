/*
 * Changes the node list and the route file that follows from it as one unit. Each public function
 * hands InOneStep two lambdas: the first edits NODE.DAT and leaves the means to reverse the edit
 * in a NodeUndo, the second backs up and rewrites the route file. An empty undo means the list did
 * not change, so the route file is left alone. A RuntimeFailure from either lambda runs the undo,
 * if one was set, and goes on to the caller with the resulting state added to its text.
 */
#include "route/node_and_route.h"

#include <string>

#include "base/runtime_failure.h"
#include "base/signals_held.h"
#include "route/route_changes.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

// Runs `change` and, when it changed the list, `route`, under one lock; the list's
// change is taken back when either fails. No ending signal cuts the step in two.
template <typename Change, typename Route>
auto InOneStep(const fs::path& dir, const LockWaitNotice& notice, Change change, Route route) {
  DirLock lock = LockDirectory(dir, notice);
  SignalsHeld held(kEndingSignals);
  // Declared outside the try so that the handler can still reach it; the lock and the held signals
  // also last until the handler is done.
  NodeUndo undo;
  try {
    auto outcome = change(lock, undo);
    // A refused add, such as a duplicate address, leaves undo empty: its outcome is returned with
    // no route file written.
    if (undo) route(lock);
    return outcome;
  } catch (const RuntimeFailure& failure) {
    try {
      if (undo) undo();
    } catch (const RuntimeFailure& undo_failure) {
      throw RuntimeFailure(std::string(failure.what()) +
                           "; NODE.DAT could not be put back as it was: " + undo_failure.what());
    }
    // Also reached with undo empty, when the change failed before there was anything to take back.
    throw RuntimeFailure(std::string(failure.what()) + "; nothing was changed");
  }
}

}  // namespace

StoreOutcome AddNodeAndRoute(const fs::path& dir, const FileSystem& disk,
                             const RouteHeading& heading, std::string_view address,
                             const HoldFlags& flags, const DateTime& today,
                             const LockWaitNotice& notice) {
  return InOneStep(
      dir, notice,
      [&](const DirLock& lock, NodeUndo& undo) {
        return StoreNode(lock, dir, disk, address, flags, undo);
      },
      [&](const DirLock& lock) {
        // This overload relies on the lock already held; the one with a LockWaitNotice would call
        // LockDirectory a second time.
        RefreshRouteFile(lock, dir, disk, heading.SystemAddress, heading.BbsName, today);
      });
}

int DropNodeAndRoute(const fs::path& dir, const FileSystem& disk, const RouteHeading& heading,
                     std::string_view text, const DateTime& today, const LockWaitNotice& notice) {
  return InOneStep(
      dir, notice,
      [&](const DirLock& lock, NodeUndo& undo) { return RemoveNode(lock, dir, disk, text, undo); },
      [&](const DirLock& lock) {
        // Backs up first and reads the list afterwards, the reverse of the order in the add's
        // refresh.
        BackUpAndMakeRouteFile(lock, dir, disk, heading.SystemAddress, heading.BbsName, today);
      });
}

RewriteOutcome EditNodeAndRoute(const fs::path& dir, const FileSystem& disk,
                                const RouteHeading& heading, std::string_view address,
                                const HoldFlags& flags, const DateTime& today,
                                const LockWaitNotice& notice) {
  return InOneStep(
      dir, notice,
      [&](const DirLock& lock, NodeUndo& undo) {
        return RewriteNodeFlags(lock, dir, disk, address, flags, undo);
      },
      [&](const DirLock& lock) {
        BackUpAndMakeRouteFile(lock, dir, disk, heading.SystemAddress, heading.BbsName, today);
      });
}

ImportResult ImportNodesAndRoute(const fs::path& dir, const FileSystem& disk,
                                 const RouteHeading& heading, std::span<const ImportedNode> nodes,
                                 const DateTime& today, const LockWaitNotice& notice) {
  return InOneStep(
      dir, notice,
      [&](const DirLock& lock, NodeUndo& undo) {
        return ImportNodes(lock, dir, disk, nodes, undo);
      },
      [&](const DirLock& lock) {
        RefreshRouteFile(lock, dir, disk, heading.SystemAddress, heading.BbsName, today);
      });
}

}  // namespace talwick
