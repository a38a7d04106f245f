#include "nodes/node_changes.h"

#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "nodes/node_list.h"

namespace talwick {

void SetFlags(NodeRecord& record, const HoldFlags& flags) {
  record.holdA = flags[0];
  record.holdB = flags[1];
  record.holdC = flags[2];
  record.holdD = flags[3];
}

HoldFlags FlagsOf(const NodeRecord& record) {
  return {record.holdA, record.holdB, record.holdC, record.holdD};
}

StoreOutcome StoreNode(const std::filesystem::path& dir, std::string_view address,
                       const HoldFlags& flags, const LockWaitNotice& notice) {
  DirLock lock = LockDirectory(dir, notice);
  NodeList list = OpenNodeList(dir);
  NodeRecord current;
  if (FindNode(list, address, MatchRule::kCaseInsensitive, current)) {
    CloseNodeList(list);
    return StoreOutcome::kDuplicate;
  }
  if (NodeCount(list) >= kMaxNodes) {
    CloseNodeList(list);
    return StoreOutcome::kListFull;
  }
  NodeRecord record;
  SetAddress(record, TrimTrailingBlanks(address));
  SetFlags(record, flags);
  AppendNode(list, record);
  CloseNodeList(list);
  return StoreOutcome::kStored;
}

int RemoveNode(const std::filesystem::path& dir, std::string_view text,
               const LockWaitNotice& notice) {
  DirLock lock = LockDirectory(dir, notice);
  NodeList list = OpenNodeList(dir);
  std::vector<NodeRecord> records = ReadEveryRecord(list);
  CloseNodeList(list);

  std::string remaining;
  remaining.reserve(records.size() * kNodeRecordSize);
  int removed = 0;
  for (const NodeRecord& record : records) {
    if (AddressMatches(record, text, MatchRule::kCaseInsensitive)) {
      ++removed;
    } else {
      remaining += RecordBytes(record);
    }
  }
  if (removed > 0) ReplaceFile(FindFile(dir, kNodeFileName), remaining);
  return removed;
}

RewriteOutcome RewriteNodeFlags(const std::filesystem::path& dir, std::string_view address,
                                const HoldFlags& flags, const LockWaitNotice& notice) {
  DirLock lock = LockDirectory(dir, notice);
  NodeList list = OpenNodeList(dir);
  NodeRecord record;
  std::optional<int> k = FindNode(list, address, MatchRule::kExact, record);
  if (!k) {
    CloseNodeList(list);
    return RewriteOutcome::kNotFound;
  }
  SetFlags(record, flags);
  RewriteNode(list, *k, record);
  CloseNodeList(list);
  return RewriteOutcome::kRewritten;
}

}  // namespace talwick
