#include "nodes/node_changes.h"

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "nodes/node_list.h"

namespace talwick {
namespace {

void SetFlags(NodeRecord& record, const HoldFlags& flags) {
  record.holdA = flags[0];
  record.holdB = flags[1];
  record.holdC = flags[2];
  record.holdD = flags[3];
}

}  // namespace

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
  auto matches = [&](const NodeRecord& record) {
    return AddressMatches(record, text, MatchRule::kCaseInsensitive);
  };
  // One pass counts, a second writes the rest: the list is never held whole.
  int removed = 0;
  ForEveryRecord(list, [&](const NodeRecord& record) {
    if (matches(record) && removed < INT_MAX) ++removed;
  });
  if (removed > 0) {
    ReplaceFileWith(FindFile(dir, kNodeFileName), [&](const ByteSink& write) {
      std::string kept;
      ForEveryRecord(list, [&](const NodeRecord& record) {
        if (!matches(record)) kept += RecordBytes(record);
        if (kept.size() >= 1 << 16) {
          write(kept);
          kept.clear();
        }
      });
      write(kept);
    });
  }
  CloseNodeList(list);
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
