// The changes to NODE.DAT: store, remove and rewrite a node. Each runs under the
// directory's lock and reads the list afresh under it, so changes made meanwhile by
// another talwick are kept; none asks or shows anything. Each writes the new list whole
// and puts it in place in one step: either the old or the whole new list stands.
#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "base/dir_lock.h"
#include "base/disk.h"
#include "base/file_change.h"
#include "nodes/node_list.h"
#include "nodes/node_record.h"

namespace talwick {

// Hold flags for schedules A to D, as stored.
using HoldFlags = std::array<char, 4>;

// The record's four hold flags, and back.
void SetFlags(NodeRecord& record, const HoldFlags& flags);
HoldFlags FlagsOf(const NodeRecord& record);

// The list a change leaves, as the route file is built from it: its first kMaxNodes
// records, in order.
using NodesAfter = std::vector<NodeRecord>;

enum class StoreOutcome {
  kStored,
  kDuplicate,  // the list holds the address already (case-insensitive rule)
  kListFull,   // the list holds kMaxNodes records
};

// Appends the node (the address cut to 16 characters) unless the list holds the address
// by the case-insensitive rule, compared as it will be stored (cut, trailing blanks
// removed), or is full.
StoreOutcome StoreNode(const Disk& disk, std::string_view address, const HoldFlags& flags,
                       const LockWaitNotice& notice);

// Rebuilds NODE.DAT without every record whose address matches `text` by the
// case-insensitive rule; every other record of the file keeps its order and its own
// hold flags, past the list's limit too. How many records it took out; with none,
// nothing is written.
int RemoveNode(const Disk& disk, std::string_view text, const LockWaitNotice& notice);

enum class RewriteOutcome {
  kRewritten,
  kNotFound,  // no record matches by the exact rule (now): nothing is written
};

// Writes the four flags over the first record whose address matches `address` by the
// exact rule, found again now; its address and place in the list stay as they were.
RewriteOutcome RewriteNodeFlags(const Disk& disk, std::string_view address, const HoldFlags& flags,
                                const LockWaitNotice& notice);

// The same three as steps of a change that holds the directory's lock already: the new
// list is written into `change` (nothing when nothing is to change) and `after` is set
// to what it holds.
StoreOutcome StoreNode(const DirLock& held, const Disk& disk, FileChange& change,
                       std::string_view address, const HoldFlags& flags, NodesAfter& after);
int RemoveNode(const DirLock& held, const Disk& disk, FileChange& change, std::string_view text,
               NodesAfter& after);
RewriteOutcome RewriteNodeFlags(const DirLock& held, const Disk& disk, FileChange& change,
                                std::string_view address, const HoldFlags& flags,
                                NodesAfter& after);

// The address the dialogs' first check finds (by `rule`), read-only: its record, or
// nothing. Never makes a file.
std::optional<NodeRecord> FindStoredNode(const Disk& disk, std::string_view address,
                                         MatchRule rule);

}  // namespace talwick
