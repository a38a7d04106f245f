#include "nodes/node_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "base/files.h"
#include "base/runtime_failure.h"
#include "base/text.h"

namespace talwick {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw RuntimeFailure("NODE.DAT: " + what + ": " + std::strerror(errno));
}

off_t FileLength(const NodeList& list) {
  struct stat info {};
  if (::fstat(list.fd(), &info) != 0) Fail("cannot take its length");
  return info.st_size;
}

off_t RecordOffset(int k) { return static_cast<off_t>(k - 1) * kNodeRecordSize; }

// Reads up to `size` bytes at `offset`; bytes past the end of the file stay as they were.
void ReadAt(const NodeList& list, char* buffer, size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = ::pread(list.fd(), buffer, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("cannot read");
    if (n == 0) return;
    buffer += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
}

// One write of the bytes; how many went out, or -1 with errno set.
ssize_t WriteAt(const NodeList& list, std::string_view bytes, off_t offset) {
  ssize_t n;
  do {
    n = ::pwrite(list.fd(), bytes.data(), bytes.size(), offset);
  } while (n < 0 && errno == EINTR);
  return n;
}

// A stored record is on the disk before the route file built from it replaces the old
// one: after a power loss the route file never names a node the list has lost.
void Flush(const NodeList& list) {
  if (::fsync(list.fd()) != 0) Fail("cannot flush");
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

}  // namespace

NodeList& NodeList::operator=(NodeList&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

NodeList::~NodeList() {
  if (fd_ >= 0) ::close(fd_);
}

NodeList OpenNodeList(const std::filesystem::path& dir) {
  std::filesystem::path path = FindFile(dir, kNodeFileName);
  int fd = OpenRegularFile(path, O_RDWR | O_CREAT);
  if (fd < 0) Fail("cannot open " + path.string());
  return NodeList(fd);
}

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

void AppendNode(NodeList& list, const NodeRecord& current) {
  int count = NodeCount(list);
  if (count >= kMaxNodes) {
    errno = EFBIG;
    Fail("the list is full");
  }
  off_t old_length = FileLength(list);
  // A partial last record counted as whole reads its missing bytes as blanks: they are
  // written as blanks ahead of the new record, in the same write, and stay so.
  off_t offset = RecordOffset(count + 1);
  off_t start = std::min(old_length, offset);
  std::string bytes(static_cast<size_t>(offset - start), ' ');
  bytes += RecordBytes(current);
  ssize_t n = WriteAt(list, bytes, start);
  if (n == static_cast<ssize_t>(bytes.size())) {
    Flush(list);
    return;
  }
  int saved = n < 0 ? errno : ENOSPC;
  // A short append (disk full) is taken back off, so no partial record stays behind.
  // Best effort: the failure of the append is what gets reported.
  if (n > 0 && ::ftruncate(list.fd(), old_length) != 0) {
  }
  errno = saved;
  Fail("cannot append a record");
}

void RewriteNode(NodeList& list, int k, const NodeRecord& current) {
  if (k < 1 || k > NodeCount(list)) {
    throw RuntimeFailure("NODE.DAT: no record " + std::to_string(k) + " to rewrite");
  }
  ssize_t n = WriteAt(list, RecordBytes(current), RecordOffset(k));
  if (n == kNodeRecordSize) {
    Flush(list);
    return;
  }
  if (n >= 0) errno = ENOSPC;
  Fail("cannot rewrite record " + std::to_string(k));
}

void CloseNodeList(NodeList& list) {
  int fd = list.Release();
  if (fd >= 0 && ::close(fd) != 0) Fail("cannot close");
}

std::vector<NodeRecord> ReadAllNodes(const NodeList& list) {
  return ReadRecords(list, static_cast<size_t>(NodeCount(list)));
}

void ForEveryRecord(const NodeList& list, const std::function<void(const NodeRecord&)>& take) {
  constexpr off_t kRecordsAtOnce = 3276;  // just under 64 KiB
  off_t total = RecordsInFile(list);
  std::string bytes;
  for (off_t first = 0; first < total; first += kRecordsAtOnce) {
    off_t count = std::min(kRecordsAtOnce, total - first);
    bytes.assign(static_cast<size_t>(count) * kNodeRecordSize, ' ');
    ReadAt(list, bytes.data(), bytes.size(), first * kNodeRecordSize);
    std::string_view all(bytes);
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
      take(RecordFromBytes(all.substr(i * kNodeRecordSize, kNodeRecordSize)));
    }
  }
}

std::vector<NodeRecord> ReadNodeList(const std::filesystem::path& dir) {
  NodeList list = OpenNodeList(dir);
  std::vector<NodeRecord> records = ReadAllNodes(list);
  CloseNodeList(list);
  return records;
}

std::vector<NodeRecord> ReadNodeListFile(const std::filesystem::path& dir) {
  std::filesystem::path path = FindFile(dir, kNodeFileName);
  int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0 && errno == ENOENT) return {};
  if (fd < 0) Fail("cannot open " + path.string());
  NodeList list(fd);
  std::vector<NodeRecord> records = ReadAllNodes(list);
  CloseNodeList(list);
  return records;
}

bool AddressMatches(const NodeRecord& record, std::string_view text, MatchRule rule) {
  std::string_view stored =
      WithoutTrailingBlanks(std::string_view(record.address.data(), record.address.size()));
  std::string_view typed = WithoutTrailingBlanks(text);
  return rule == MatchRule::kExact ? stored == typed : SameIgnoringCase(stored, typed);
}

}  // namespace talwick
