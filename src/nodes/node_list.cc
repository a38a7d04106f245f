#include "nodes/node_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "base/runtime_failure.h"
#include "base/text.h"

namespace talwick {
namespace {

off_t RecordOffset(int k) { return static_cast<off_t>(k - 1) * kNodeRecordSize; }

// Reads up to `size` bytes at `offset`; bytes past the end of the file stay as they were.
void ReadAt(const NodeList& list, char* buffer, size_t size, off_t offset) {
  if (list.file() != nullptr) list.file()->ReadAt(buffer, size, offset);
}

// The record count without the list's limit: the length over 20, half a record rounding
// to the even neighbour.
off_t RecordsInFile(const NodeList& list) {
  off_t length = FileLength(list);
  off_t whole = length / kNodeRecordSize;
  off_t rest = length % kNodeRecordSize;
  if (rest * 2 > kNodeRecordSize || (rest * 2 == kNodeRecordSize && whole % 2 == 1)) ++whole;
  return whole;
}

// The first `count` records in one read; a partial last record reads its missing bytes
// as blanks.
std::vector<NodeRecord> ReadRecords(const NodeList& list, size_t count) {
  std::string bytes(count * kNodeRecordSize, ' ');
  ReadAt(list, bytes.data(), bytes.size(), 0);
  std::vector<NodeRecord> records;
  records.reserve(count);
  std::string_view all(bytes);
  for (size_t i = 0; i < count; ++i) {
    records.push_back(RecordFromBytes(all.substr(i * kNodeRecordSize, kNodeRecordSize)));
  }
  return records;
}

// The list's name for a change: the spelling found, or NODE.DAT for a new list.
std::string NameOf(const NodeList& list) {
  return list.name().empty() ? std::string(kNodeFileName) : list.name();
}

// The first `length` bytes of the file, in pieces, then blanks up to `length` where the
// file is shorter.
void CopyHead(const NodeList& list, off_t length, const ByteSink& write) {
  off_t copied = 0;
  if (list.file() != nullptr && length > 0) {
    ReadListInPieces(list, [&](std::string_view piece) {
      if (copied >= length) return;
      piece = piece.substr(0, static_cast<size_t>(std::min<off_t>(static_cast<off_t>(piece.size()),
                                                                  length - copied)));
      write(piece);
      copied += static_cast<off_t>(piece.size());
    });
  }
  if (copied < length) write(std::string(static_cast<size_t>(length - copied), ' '));
}

}  // namespace

NodeList OpenNodeList(const Disk& disk) {
  std::string name = disk.Find(kNodeFileName);
  std::unique_ptr<ReadFile> file = disk.OpenForReading(name);
  if (file) CheckSize(*file, kLargestListFile, disk.Shown(name));
  return NodeList(std::move(file), name);
}

off_t FileLength(const NodeList& list) { return list.file() ? list.file()->Size() : 0; }

int NodeCount(const NodeList& list) {
  off_t whole = RecordsInFile(list);
  return whole > kMaxNodes ? kMaxNodes : static_cast<int>(whole);
}

void ReadNode(const NodeList& list, int k, NodeRecord& current) {
  if (k < 1) throw RuntimeFailure("NODE.DAT: no record " + std::to_string(k));
  std::string bytes(kNodeRecordSize, ' ');
  ReadAt(list, bytes.data(), bytes.size(), RecordOffset(k));
  current = RecordFromBytes(bytes);
}

std::optional<int> FindNode(const NodeList& list, std::string_view text, MatchRule rule,
                            NodeRecord& current) {
  std::vector<NodeRecord> records = ReadAllNodes(list);
  for (size_t i = 0; i < records.size(); ++i) {
    current = records[i];
    if (AddressMatches(current, text, rule)) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

void AppendNode(FileChange& change, const NodeList& list, const NodeRecord& current) {
  int count = NodeCount(list);
  if (count >= kMaxNodes) {
    throw RuntimeFailure(NameOf(list) + ": cannot append a record: the list is full");
  }
  // The records as they are, a part last record counted as whole filled with blanks (as
  // it reads), one counted as none left out; then the new record.
  change.Write(NameOf(list), [&](const ByteSink& write) {
    CopyHead(list, RecordOffset(count + 1), write);
    write(RecordBytes(current));
  });
}

void RewriteNode(FileChange& change, const NodeList& list, int k, const NodeRecord& current) {
  if (k < 1 || k > NodeCount(list)) {
    throw RuntimeFailure("NODE.DAT: no record " + std::to_string(k) + " to rewrite");
  }
  change.Write(NameOf(list), [&](const ByteSink& write) {
    off_t at = RecordOffset(k);
    off_t end = at + kNodeRecordSize;
    off_t copied = 0;
    ReadListInPieces(list, [&](std::string_view piece) {
      off_t from = copied, to = copied + static_cast<off_t>(piece.size());
      copied = to;
      if (from < at) write(piece.substr(0, static_cast<size_t>(std::min(to, at) - from)));
      if (from <= at && at < to) write(RecordBytes(current));
      if (to > end) {
        off_t skip = std::max(end, from) - from;
        write(piece.substr(static_cast<size_t>(skip)));
      }
    });
    // A part last record is written whole.
    if (copied <= at) write(RecordBytes(current));
  });
}

void CloseNodeList(NodeList& list) { list = NodeList(); }

void ReadListInPieces(const NodeList& list, const ByteSink& take) {
  if (list.file() != nullptr) ReadPieces(*list.file(), take);
}

std::vector<NodeRecord> ReadAllNodes(const NodeList& list) {
  return ReadRecords(list, static_cast<size_t>(NodeCount(list)));
}

void ForEveryRecord(const NodeList& list, const std::function<void(const NodeRecord&)>& take,
                    off_t first) {
  constexpr off_t kRecordsAtOnce = 3276;  // just under 64 KiB
  off_t total = RecordsInFile(list);
  std::string bytes;
  for (off_t at = first; at < total; at += kRecordsAtOnce) {
    off_t count = std::min(kRecordsAtOnce, total - at);
    bytes.assign(static_cast<size_t>(count) * kNodeRecordSize, ' ');
    ReadAt(list, bytes.data(), bytes.size(), at * kNodeRecordSize);
    std::string_view all(bytes);
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
      take(RecordFromBytes(all.substr(i * kNodeRecordSize, kNodeRecordSize)));
    }
  }
}

std::vector<NodeRecord> ReadNodeList(const Disk& disk) {
  NodeList list = OpenNodeList(disk);
  return ReadAllNodes(list);
}

bool NodeListExists(const Disk& disk) { return disk.Exists(disk.Find(kNodeFileName)); }

bool AddressMatches(const NodeRecord& record, std::string_view text, MatchRule rule) {
  std::string_view stored =
      WithoutTrailingBlanks(std::string_view(record.address.data(), record.address.size()));
  std::string_view typed = WithoutTrailingBlanks(text);
  return rule == MatchRule::kExact ? stored == typed : SameIgnoringCase(stored, typed);
}

void RecordWriter::Put(const NodeRecord& record) { PutBytes(RecordBytes(record)); }

void RecordWriter::PutBytes(std::string_view bytes) {
  bytes_ += bytes;
  if (bytes_.size() >= 1 << 16) {
    write_(bytes_);
    bytes_.clear();
  }
}

void RecordWriter::Finish() {
  write_(bytes_);
  bytes_.clear();
}

}  // namespace talwick
