#include "nodes/node_changes.h"

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "nodes/node_list.h"
#include "nodes/node_record.h"

namespace talwick {

namespace fs = std::filesystem;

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

// Takes back a change in place (an append or a rewrite of record k) of the list in
// `dir`, from what the place held before. A list the change created goes again.
NodeUndo UndoInPlace(const fs::path& dir, const FileSystem& disk, bool existed, SavedPlace saved) {
  return [dir, &disk, existed, saved = std::move(saved)] {
    if (!existed) {
      RemoveFile(FindFile(dir, kNodeFileName));
      return;
    }
    NodeList list = OpenNodeList(dir, disk);
    PutBack(list, saved);
    CloseNodeList(list);
  };
}

}  // namespace

NodeUndo ReplaceWholeList(const fs::path& dir, const FileSystem& disk, std::optional<NodeList> old,
                          const ListProducer& produce) {
  fs::path path = FindFile(dir, kNodeFileName);
  // A failure here leaves the old list in place.
  ReplaceFileWith(path, disk,
                  [&](const ByteSink& write) { produce(old ? &*old : nullptr, write); });
  if (!old) return [path] { RemoveFile(path); };
  // The old list stays readable through its descriptor after the rename: the undo puts
  // its bytes back in place the same way.
  auto kept = std::make_shared<NodeList>(std::move(*old));
  return [path, &disk, kept] {
    ReplaceFileWith(path, disk, [&](const ByteSink& write) { ReadListInPieces(*kept, write); });
  };
}

StoreOutcome StoreNode(const fs::path& dir, const FileSystem& disk, std::string_view address,
                       const HoldFlags& flags, const LockWaitNotice& notice) {
  DirLock lock = LockDirectory(dir, notice);
  NodeUndo undo;
  return StoreNode(lock, dir, disk, address, flags, undo);
}

StoreOutcome StoreNode(const DirLock&, const fs::path& dir, const FileSystem& disk,
                       std::string_view address, const HoldFlags& flags, NodeUndo& undo) {
  bool existed = NodeListExists(dir);
  NodeList list = OpenNodeList(dir, disk);
  NodeRecord current;
  // The address as the record will hold it: a long one cut to 16 characters is the
  // same node as the stored one it was cut to.
  if (FindNode(list, StoredAddress(address), MatchRule::kCaseInsensitive, current)) {
    CloseNodeList(list);
    return StoreOutcome::kDuplicate;
  }
  int count = NodeCount(list);
  if (count >= kMaxNodes) {
    CloseNodeList(list);
    return StoreOutcome::kListFull;
  }
  // Set before the write: a write that fails half way is taken back as well.
  undo = UndoInPlace(dir, disk, existed, SavePlace(list, count + 1));
  NodeRecord record;
  SetAddress(record, TrimTrailingBlanks(address));
  SetFlags(record, flags);
  AppendNode(list, record);
  CloseNodeList(list);
  return StoreOutcome::kStored;
}

int RemoveNode(const fs::path& dir, const FileSystem& disk, std::string_view text,
               const LockWaitNotice& notice) {
  DirLock lock = LockDirectory(dir, notice);
  NodeUndo undo;
  return RemoveNode(lock, dir, disk, text, undo);
}

int RemoveNode(const DirLock&, const fs::path& dir, const FileSystem& disk, std::string_view text,
               NodeUndo& undo) {
  NodeList list = OpenNodeList(dir, disk);
  auto matches = [&](const NodeRecord& record) {
    return AddressMatches(record, text, MatchRule::kCaseInsensitive);
  };
  // One pass counts, a second writes the rest.
  int removed = 0;
  ForEveryRecord(list, [&](const NodeRecord& record) {
    if (matches(record) && removed < INT_MAX) ++removed;
  });
  if (removed == 0) {
    CloseNodeList(list);
    return 0;
  }
  // The rest written piece by piece: the list is never held whole.
  undo =
      ReplaceWholeList(dir, disk, std::move(list), [&](const NodeList* old, const ByteSink& write) {
        std::string kept;
        ForEveryRecord(*old, [&](const NodeRecord& record) {
          if (!matches(record)) kept += RecordBytes(record);
          if (kept.size() >= 1 << 16) {
            write(kept);
            kept.clear();
          }
        });
        write(kept);
      });
  return removed;
}

RewriteOutcome RewriteNodeFlags(const fs::path& dir, const FileSystem& disk,
                                std::string_view address, const HoldFlags& flags,
                                const LockWaitNotice& notice) {
  DirLock lock = LockDirectory(dir, notice);
  NodeUndo undo;
  return RewriteNodeFlags(lock, dir, disk, address, flags, undo);
}

RewriteOutcome RewriteNodeFlags(const DirLock&, const fs::path& dir, const FileSystem& disk,
                                std::string_view address, const HoldFlags& flags, NodeUndo& undo) {
  NodeList list = OpenNodeList(dir, disk);
  NodeRecord record;
  std::optional<int> k = FindNode(list, address, MatchRule::kExact, record);
  if (!k) {
    CloseNodeList(list);
    return RewriteOutcome::kNotFound;
  }
  undo = UndoInPlace(dir, disk, /*existed=*/true, SavePlace(list, *k));
  SetFlags(record, flags);
  RewriteNode(list, *k, record);
  CloseNodeList(list);
  return RewriteOutcome::kRewritten;
}

}  // namespace talwick
