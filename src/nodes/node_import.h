// Many nodes merged into NODE.DAT at once, in one step.
#pragma once

#include <span>
#include <string>

#include "base/dir_lock.h"
#include "nodes/node_changes.h"

namespace talwick {

// A node to merge, in code page 437 as the list stores it.
struct ImportedNode {
  std::string address;
  HoldFlags flags{};
};

enum class ImportOutcome {
  kImported,
  kUnchanged,  // the list holds every node with these flags already: nothing is written
  kListFull,   // the new nodes would take the list past kMaxNodes: nothing is written
};

struct ImportResult {
  ImportOutcome outcome = ImportOutcome::kUnchanged;
  int added = 0;    // nodes appended
  int changed = 0;  // times a node of the list, or one just appended, got new flags
};

// In a step that holds the directory's lock: merges `nodes` into NODE.DAT in `dir` in
// their order. A node the list holds gets the new flags: the record of the same address
// in the same letter case, else the first one by the case-insensitive rule. Any other
// node is appended (its address cut to 16 characters), and later nodes find it in its
// turn. The new list goes in place in one write, records past the list's limit kept; a
// missing NODE.DAT is made.
// The new list is written into `change` (nothing when nothing changes) and `after` set to
// what it holds.
ImportResult ImportNodes(const DirLock& held, const Disk& disk, FileChange& change,
                         std::span<const ImportedNode> nodes, NodesAfter& after);

}  // namespace talwick
