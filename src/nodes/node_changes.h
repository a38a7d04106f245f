// The changes to NODE.DAT: store, remove and rewrite a node. Each runs under the
// directory's lock and reads the list afresh under it, so changes made meanwhile by
// another talwick are kept; none asks or shows anything.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "base/dir_lock.h"
#include "base/file_system.h"
#include "base/files.h"
#include "nodes/node_list.h"
#include "nodes/node_record.h"

namespace talwick {

// Hold flags for schedules A to D, as stored.
using HoldFlags = std::array<char, 4>;

// The record's four hold flags, and back.
void SetFlags(NodeRecord& record, const HoldFlags& flags);
HoldFlags FlagsOf(const NodeRecord& record);

// Puts NODE.DAT back as it was before one change, byte for byte, and flushes it; a
// RuntimeFailure when it cannot. For a step that must take the change back when what
// follows it under the same lock fails.
using NodeUndo = std::function<void()>;

// Makes the new list's bytes piece by piece for their sink, reading the old list where
// there is one.
using ListProducer = std::function<void(const NodeList* old, const ByteSink& write)>;
// Puts the bytes `produce` makes in place of NODE.DAT in `dir` in one step (either the
// old or the whole new list stands) and returns what puts the old list back: its bytes,
// read through `old`, the list as opened before; or, where there was none, the removal
// of the new one.
NodeUndo ReplaceWholeList(const std::filesystem::path& dir, std::optional<NodeList> old,
                          const ListProducer& produce, const FileSystem& disk = RealFileSystem());

enum class StoreOutcome {
  kStored,
  kDuplicate,  // the list holds the address already (case-insensitive rule)
  kListFull,   // the list holds kMaxNodes records
};

// Appends the node (the address cut to 16 characters) unless the list holds the address
// by the case-insensitive rule, compared as it will be stored (cut, trailing blanks
// removed), or is full.
// (The writes and flushes of each change go through `disk`.)
StoreOutcome StoreNode(const std::filesystem::path& dir, std::string_view address,
                       const HoldFlags& flags, const LockWaitNotice& notice,
                       const FileSystem& disk = RealFileSystem());

// Rebuilds NODE.DAT in `dir` without every record whose address matches `text` by the
// case-insensitive rule; every other record of the file keeps its order and its own
// hold flags, past the list's limit too. The new list is put in place in one step, so
// either the old or the complete new list stands. How many records it took out; with
// none, nothing is written.
int RemoveNode(const std::filesystem::path& dir, std::string_view text,
               const LockWaitNotice& notice, const FileSystem& disk = RealFileSystem());

enum class RewriteOutcome {
  kRewritten,
  kNotFound,  // no record matches by the exact rule (now): nothing is written
};

// Writes the four flags over the first record whose address matches `address` by the
// exact rule, found again now; its address and place in the list stay as they were.
RewriteOutcome RewriteNodeFlags(const std::filesystem::path& dir, std::string_view address,
                                const HoldFlags& flags, const LockWaitNotice& notice,
                                const FileSystem& disk = RealFileSystem());

// The same three in a step that holds the directory's lock already. Where a change may
// have been written, even in part, `undo` is set to what takes it back; when nothing
// was written it is left empty.
StoreOutcome StoreNode(const DirLock& held, const std::filesystem::path& dir,
                       std::string_view address, const HoldFlags& flags, NodeUndo& undo,
                       const FileSystem& disk = RealFileSystem());
int RemoveNode(const DirLock& held, const std::filesystem::path& dir, std::string_view text,
               NodeUndo& undo, const FileSystem& disk = RealFileSystem());
RewriteOutcome RewriteNodeFlags(const DirLock& held, const std::filesystem::path& dir,
                                std::string_view address, const HoldFlags& flags, NodeUndo& undo,
                                const FileSystem& disk = RealFileSystem());

}  // namespace talwick
