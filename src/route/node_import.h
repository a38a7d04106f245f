// Many nodes merged into the list at once, with one backup and one new route file.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/clock.h"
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
  int changed = 0;  // nodes of the list given new flags
};

// Under the directory's lock, in one step: merges `nodes` into NODE.DAT in `dir` in their
// order. A node the list holds gets the new flags: the record of the same address in the
// same letter case, else the first one by the case-insensitive rule. Any other node is
// appended (its address cut to 16 characters), and later nodes find it in its turn. Then
// the new list goes in place in one write, the old route file to its dated backup, and
// the new route file is made, as after an add. A missing NODE.DAT is made.
ImportResult ImportNodes(const std::filesystem::path& dir, std::span<const ImportedNode> nodes,
                         std::string_view SystemAddress, std::string_view BbsName,
                         const DateTime& today, const LockWaitNotice& notice);

}  // namespace talwick
