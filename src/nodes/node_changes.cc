/*
 * Adds, removes, rewrites and looks up records of the node list. Each change has two forms: one
 * takes the lock and commits by itself, the other is a step for a caller that already holds the
 * lock and commits its own FileChange, perhaps with further writes. A step reads the list,
 * decides, queues its write and, only when it changed something, hands back in `after` the nodes
 * as they will be.
 */
#include "nodes/node_changes.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "nodes/node_list.h"
#include "nodes/node_record.h"

namespace talwick {

// FlagsOf reads the flags back in this same order, A to D, so the two must change together.
void SetFlags(NodeRecord& record, const HoldFlags& flags) {
  record.holdA = flags[0];
  record.holdB = flags[1];
  record.holdC = flags[2];
  record.holdD = flags[3];
}

HoldFlags FlagsOf(const NodeRecord& record) {
  return {record.holdA, record.holdB, record.holdC, record.holdD};
}

namespace {

// Runs one of the steps below as a change of its own, under the lock.
template <typename Step>
auto AsOneChange(const Disk& disk, const LockWaitNotice& notice, Step step) {
  // Taken before the step reads the list and, being declared first, released last, after the
  // commit. No other holder of the lock can then change the list between the search and the write.
  DirLock lock = disk.Lock(notice);
  FileChange change(disk);
  // Filled by the step and dropped here: this form builds no route file.
  NodesAfter after;
  auto outcome = step(lock, change, after);
  change.Commit();
  return outcome;
}

}  // namespace

StoreOutcome StoreNode(const Disk& disk, std::string_view address, const HoldFlags& flags,
                       const LockWaitNotice& notice) {
  return AsOneChange(disk, notice, [&](const DirLock& lock, FileChange& change, NodesAfter& after) {
    return StoreNode(lock, disk, change, address, flags, after);
  });
}

// The unnamed lock is not used; it makes the caller show that it holds one.
StoreOutcome StoreNode(const DirLock&, const Disk& disk, FileChange& change,
                       std::string_view address, const HoldFlags& flags, NodesAfter& after) {
  NodeList list = OpenNodeList(disk);
  // One read of the list serves the search and the route file built after.
  std::vector<NodeRecord> records = ReadAllNodes(list);
  // The address as the record will hold it: a long one cut to 16 characters is the
  // same node as the stored one it was cut to.
  const std::string stored = StoredAddress(address);
  for (const NodeRecord& record : records) {
    if (AddressMatches(record, stored, MatchRule::kCaseInsensitive)) {
      return StoreOutcome::kDuplicate;
    }
  }
  // Tested after the search, so an address already in a full list is reported as a duplicate.
  if (records.size() >= static_cast<size_t>(kMaxNodes)) return StoreOutcome::kListFull;
  NodeRecord record;
  SetAddress(record, TrimTrailingBlanks(address));
  SetFlags(record, flags);
  AppendNode(change, list, record);
  records.push_back(record);
  after = std::move(records);
  return StoreOutcome::kStored;
}

int RemoveNode(const Disk& disk, std::string_view text, const LockWaitNotice& notice) {
  return AsOneChange(disk, notice, [&](const DirLock& lock, FileChange& change, NodesAfter& after) {
    return RemoveNode(lock, disk, change, text, after);
  });
}

// Removes every match, not just the first: with ABC/4, 1:2/3 and abc/4 stored, "abc/4" returns 2
// and leaves 1:2/3. Without a match nothing is written and `after` stays as it was.
int RemoveNode(const DirLock&, const Disk& disk, FileChange& change, std::string_view text,
               NodesAfter& after) {
  NodeList list = OpenNodeList(disk);
  auto matches = [&](const NodeRecord& record) {
    return AddressMatches(record, text, MatchRule::kCaseInsensitive);
  };
  // One pass counts and keeps what the route file needs, a second writes the rest.
  int removed = 0;
  // Holds at most kMaxNodes records, while the second pass writes every record that stays.
  NodesAfter kept;
  ForEveryRecord(list, [&](const NodeRecord& record) {
    if (matches(record)) {
      if (removed < INT_MAX) ++removed;
    } else if (kept.size() < static_cast<size_t>(kMaxNodes)) {
      kept.push_back(record);
    }
  });
  if (removed == 0) return 0;
  // The rest written piece by piece: the list is never held whole.
  change.Write(list.name(), [&](const ByteSink& write) {
    RecordWriter writer(write);
    ForEveryRecord(list, [&](const NodeRecord& record) {
      // The same test as in the counting pass, so the records left out are those counted.
      if (!matches(record)) writer.Put(record);
    });
    writer.Finish();
  });
  after = std::move(kept);
  return removed;
}

RewriteOutcome RewriteNodeFlags(const Disk& disk, std::string_view address, const HoldFlags& flags,
                                const LockWaitNotice& notice) {
  return AsOneChange(disk, notice, [&](const DirLock& lock, FileChange& change, NodesAfter& after) {
    return RewriteNodeFlags(lock, disk, change, address, flags, after);
  });
}

// Changes the first record whose address matches exactly, unlike the two steps above, which ignore
// letter case.
RewriteOutcome RewriteNodeFlags(const DirLock&, const Disk& disk, FileChange& change,
                                std::string_view address, const HoldFlags& flags,
                                NodesAfter& after) {
  NodeList list = OpenNodeList(disk);
  std::vector<NodeRecord> records = ReadAllNodes(list);
  auto found = std::find_if(records.begin(), records.end(), [&](const NodeRecord& record) {
    return AddressMatches(record, address, MatchRule::kExact);
  });
  if (found == records.end()) return RewriteOutcome::kNotFound;
  SetFlags(*found, flags);
  // Record numbers start at 1, so the third record, at index 2, is number 3. The records are moved
  // out only after this call, which still reads one of them.
  RewriteNode(change, list, static_cast<int>(found - records.begin()) + 1, *found);
  after = std::move(records);
  return RewriteOutcome::kRewritten;
}

// Takes no lock, so the record is a copy that may be out of date by the time it is used; the steps
// above search again under the lock.
std::optional<NodeRecord> FindStoredNode(const Disk& disk, std::string_view address,
                                         MatchRule rule) {
  NodeList list = OpenNodeList(disk);
  NodeRecord current;
  if (!FindNode(list, address, rule, current)) return std::nullopt;
  return current;
}

}  // namespace talwick
