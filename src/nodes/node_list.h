// NODE.DAT: the node list file of fixed 20-byte records, no header.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/disk.h"
#include "base/file_change.h"
#include "nodes/node_record.h"

namespace talwick {

inline constexpr std::string_view kNodeFileName = "NODE.DAT";

// The list holds at most this many records.
inline constexpr int kMaxNodes = 32767;

// The largest NODE.DAT or ROUTE.FD the program reads or copies: the fullest list is
// 655,340 bytes, its route file 23.7 MB. A larger file is refused at once, never read.
inline constexpr off_t kLargestListFile = off_t{64} << 20;

enum class MatchRule {
  kExact,            // trailing blanks removed on both sides, letter case significant
  kCaseInsensitive,  // both sides upper-cased, then the same
};

// NODE.DAT opened to read: the list as it was when it was opened. A missing file is an
// empty list (nothing is made for it). Every change to the list writes a new file whole.
class NodeList {
 public:
  NodeList() = default;
  NodeList(std::unique_ptr<ReadFile> file, std::string name)
      : file_(std::move(file)), name_(std::move(name)) {}
  // None for a missing file.
  const ReadFile* file() const { return file_.get(); }
  // The file's name in the directory (in the spelling found).
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<ReadFile> file_;
  std::string name_;
};

// Opens NODE.DAT of the disk (in any spelling) to read; an empty list when there is none.
// RuntimeFailure when the name leads to anything but a regular file, or to one over
// kLargestListFile.
NodeList OpenNodeList(const Disk& disk);
// The file's length in bytes, a part record at its end included.
off_t FileLength(const NodeList& list);
// The record count: the file length over 20, rounded half to even, at most kMaxNodes.
int NodeCount(const NodeList& list);
// Reads record k (from 1) into `current`; bytes past the end of a damaged file read as blanks.
void ReadNode(const NodeList& list, int k, NodeRecord& current);
// Reads records 1, 2, ... into `current` until one matches `text` by `rule`; its number,
// or nothing after the last record.
std::optional<int> FindNode(const NodeList& list, std::string_view text, MatchRule rule,
                            NodeRecord& current);
// Writes, into `change`, the list with `current` as record count+1: the whole file anew,
// so that no part record can ever be left. RuntimeFailure when the list is full.
void AppendNode(FileChange& change, const NodeList& list, const NodeRecord& current);
// Writes, into `change`, the list with `current` over record k.
void RewriteNode(FileChange& change, const NodeList& list, int k, const NodeRecord& current);
// Lets the file go.
void CloseNodeList(NodeList& list);

// The whole file, from its start, in pieces of at most 64 KiB.
void ReadListInPieces(const NodeList& list, const ByteSink& take);
// Every record in order, read in one read (the route file writer's pass over the list);
// a partial last record reads its missing bytes as blanks.
std::vector<NodeRecord> ReadAllNodes(const NodeList& list);
// Hands every record in order to `take`, past kMaxNodes too: all that a file longer than
// the list's limit holds (a rebuild keeps them all). Read a few thousand at a time, so
// that a file of any size takes the same memory. `first` (counted from 0) skips the
// records before it.
void ForEveryRecord(const NodeList& list, const std::function<void(const NodeRecord&)>& take,
                    off_t first = 0);

// Every record of NODE.DAT of the disk, the file only read (it may be read-only); none
// when there is no such file.
std::vector<NodeRecord> ReadNodeList(const Disk& disk);

// Whether the disk has a NODE.DAT under any spelling, a link to nothing included.
bool NodeListExists(const Disk& disk);

// Whether the address `text` matches the stored record by `rule`.
bool AddressMatches(const NodeRecord& record, std::string_view text, MatchRule rule);

// The records as the file stores them, handed out in pieces of about 64 KiB.
class RecordWriter {
 public:
  explicit RecordWriter(const ByteSink& write) : write_(write) {}
  ~RecordWriter() = default;
  void Put(const NodeRecord& record);
  void PutBytes(std::string_view bytes);
  void Finish();

 private:
  const ByteSink& write_;
  std::string bytes_;
};

}  // namespace talwick
