// NODE.DAT: the node list file of fixed 20-byte records, no header.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file_system.h"
#include "nodes/node_record.h"

namespace talwick {

// The list holds at most this many records.
inline constexpr int kMaxNodes = 32767;

enum class MatchRule {
  kExact,            // trailing blanks removed on both sides, letter case significant
  kCaseInsensitive,  // both sides upper-cased, then the same
};

// An open NODE.DAT. Closed by CloseNodeList or when it goes out of scope.
class NodeList {
 public:
  NodeList() = default;
  // `path`: the file's name, for the messages of its failures; `disk`: the calls its
  // writes and flushes go through.
  NodeList(int fd, std::filesystem::path path, const FileSystem& disk)
      : fd_(fd), path_(std::move(path)), disk_(&disk) {}
  // A list opened only to read: it takes no writes.
  NodeList(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  NodeList(NodeList&& other) noexcept
      : fd_(other.fd_), path_(std::move(other.path_)), disk_(other.disk_) {
    other.fd_ = -1;
  }
  NodeList& operator=(NodeList&& other) noexcept;
  ~NodeList();
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  // None for a list opened only to read.
  const FileSystem* disk() const { return disk_; }
  // Gives up the descriptor without closing it.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
  const FileSystem* disk_ = nullptr;
};

// Opens NODE.DAT in `dir` for reading and writing; a missing file is created empty.
// RuntimeFailure when the name leads to anything but a regular file.
// Its writes and flushes go through `disk`.
NodeList OpenNodeList(const std::filesystem::path& dir, const FileSystem& disk);
// NODE.DAT in `dir` opened only to read (it may be read-only); nothing when there is no
// such file. RuntimeFailure as OpenNodeList.
std::optional<NodeList> OpenNodeListToRead(const std::filesystem::path& dir);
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
// Writes `current` as record count+1, in one write, and flushes it to disk. RuntimeFailure
// when the list is full (the dialogs check NodeCount first), the write falls short
// (nothing partial remains) or the flush fails.
void AppendNode(NodeList& list, const NodeRecord& current);
// Writes `current` over record k, in one write, and flushes it to disk.
void RewriteNode(NodeList& list, int k, const NodeRecord& current);
// Closes the file; RuntimeFailure when the system reports a failure at the close.
void CloseNodeList(NodeList& list);

// What a change in place is about to write over: the bytes record k's place holds now
// (fewer or none at the end of the file) and the file's length. Enough to put the file
// back as it was, byte for byte, after a RewriteNode of k or an AppendNode (k being the
// count plus one).
struct SavedPlace {
  off_t length = 0;
  off_t offset = 0;
  std::string bytes;
};
SavedPlace SavePlace(const NodeList& list, int k);
// Writes the saved bytes back, cuts the file to its saved length and flushes it.
void PutBack(NodeList& list, const SavedPlace& saved);
// The whole file, from its start, in pieces of at most 64 KiB.
void ReadListInPieces(const NodeList& list, const std::function<void(std::string_view)>& take);

// Every record in order, read in one read (the route file writer's pass over the list);
// a partial last record reads its missing bytes as blanks.
std::vector<NodeRecord> ReadAllNodes(const NodeList& list);
// Hands every record in order to `take`, past kMaxNodes too: all that a file longer than
// the list's limit holds (a rebuild keeps them all). Read a few thousand at a time, so
// that a file of any size takes the same memory. `first` (counted from 0) skips the
// records before it.
void ForEveryRecord(const NodeList& list, const std::function<void(const NodeRecord&)>& take,
                    off_t first = 0);

// Opens NODE.DAT in `dir` (created empty when missing), reads every record in order
// (ReadAllNodes) and closes it again.
std::vector<NodeRecord> ReadNodeList(const std::filesystem::path& dir, const FileSystem& disk);
// Every record of NODE.DAT in `dir`, the file only read (it may be read-only); none when
// there is no such file.
std::vector<NodeRecord> ReadNodeListFile(const std::filesystem::path& dir);

// Whether `dir` has a NODE.DAT under any spelling, a link to nothing included.
bool NodeListExists(const std::filesystem::path& dir);

// Whether the address `text` matches the stored record by `rule`.
bool AddressMatches(const NodeRecord& record, std::string_view text, MatchRule rule);

}  // namespace talwick
