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

// A failure of the open list, naming the file as it was opened: "cannot flush
// /srv/fido/NODE.DAT: ...".
[[noreturn]] void Fail(const NodeList& list, const std::string& what) {
  std::string name = list.path().empty() ? std::string(kNodeFileName) : list.path().string();
  throw RuntimeFailure(what + " " + name + ": " + std::strerror(errno));
}

off_t RecordOffset(int k) { return static_cast<off_t>(k - 1) * kNodeRecordSize; }

// Reads up to `size` bytes at `offset`; bytes past the end of the file stay as they were.
void ReadAt(const NodeList& list, char* buffer, size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = ::pread(list.fd(), buffer, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(list, "cannot read");
    if (n == 0) return;
    buffer += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
}

// One write of the bytes; how many went out, or -1 with errno set. A list opened only to
// read takes none, as its descriptor would not.
ssize_t WriteAt(const NodeList& list, std::string_view bytes, off_t offset) {
  if (!list.disk()) {
    errno = EBADF;
    return -1;
  }
  ssize_t n;
  do {
    n = list.disk()->WriteAt(list.fd(), bytes.data(), bytes.size(), offset);
  } while (n < 0 && errno == EINTR);
  return n;
}

// A stored record is on the disk before the route file built from it replaces the old
// one: after a power loss the route file never names a node the list has lost.
void Flush(const NodeList& list) {
  if (!list.disk()) errno = EBADF;
  if (!list.disk() || list.disk()->Flush(list.fd()) != 0) Fail(list, "cannot flush");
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

off_t FileLength(const NodeList& list) {
  struct stat info {};
  if (::fstat(list.fd(), &info) != 0) Fail(list, "cannot take the length of");
  return info.st_size;
}

std::optional<NodeList> OpenNodeListToRead(const std::filesystem::path& dir) {
  std::filesystem::path path = FindFile(dir, kNodeFileName);
  int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0 && errno == ENOENT) return std::nullopt;
  if (fd < 0) Fail("cannot open " + path.string());
  return NodeList(fd, path);
}

NodeList& NodeList::operator=(NodeList&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    disk_ = other.disk_;
  }
  return *this;
}

NodeList::~NodeList() {
  if (fd_ >= 0) ::close(fd_);
}

NodeList OpenNodeList(const std::filesystem::path& dir, const FileSystem& disk) {
  std::filesystem::path path = FindFile(dir, kNodeFileName);
  int fd = OpenOrMakeRegularFile(path, disk, O_RDWR);
  if (fd < 0) Fail("cannot open " + path.string());
  return NodeList(fd, path, disk);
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
    Fail(list, "cannot append a record to");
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
  Fail(list, "cannot append a record to");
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
  Fail(list, "cannot rewrite record " + std::to_string(k) + " of");
}

SavedPlace SavePlace(const NodeList& list, int k) {
  SavedPlace saved;
  saved.length = FileLength(list);
  saved.offset = RecordOffset(k);
  if (saved.offset < saved.length) {
    saved.bytes.resize(
        static_cast<size_t>(std::min<off_t>(kNodeRecordSize, saved.length - saved.offset)));
    ReadAt(list, saved.bytes.data(), saved.bytes.size(), saved.offset);
  }
  return saved;
}

void PutBack(NodeList& list, const SavedPlace& saved) {
  if (!saved.bytes.empty()) {
    ssize_t n = WriteAt(list, saved.bytes, saved.offset);
    if (n != static_cast<ssize_t>(saved.bytes.size())) {
      if (n >= 0) errno = ENOSPC;
      Fail(list, "cannot put back the old bytes of");
    }
  }
  if (::ftruncate(list.fd(), saved.length) != 0) Fail(list, "cannot cut back to its old length");
  Flush(list);
}

void ReadListInPieces(const NodeList& list, const std::function<void(std::string_view)>& take) {
  std::string buffer(65536, ' ');
  for (off_t offset = 0;;) {
    ssize_t n = ::pread(list.fd(), buffer.data(), buffer.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(list, "cannot read");
    if (n == 0) return;
    take(std::string_view(buffer.data(), static_cast<size_t>(n)));
    offset += n;
  }
}

void CloseNodeList(NodeList& list) {
  int fd = list.Release();
  if (fd >= 0 && ::close(fd) != 0) Fail(list, "cannot close");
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

std::vector<NodeRecord> ReadNodeList(const std::filesystem::path& dir, const FileSystem& disk) {
  NodeList list = OpenNodeList(dir, disk);
  std::vector<NodeRecord> records = ReadAllNodes(list);
  CloseNodeList(list);
  return records;
}

std::vector<NodeRecord> ReadNodeListFile(const std::filesystem::path& dir) {
  std::optional<NodeList> list = OpenNodeListToRead(dir);
  if (!list) return {};
  std::vector<NodeRecord> records = ReadAllNodes(*list);
  CloseNodeList(*list);
  return records;
}

bool NodeListExists(const std::filesystem::path& dir) {
  return NameExists(FindFile(dir, kNodeFileName));
}

bool AddressMatches(const NodeRecord& record, std::string_view text, MatchRule rule) {
  std::string_view stored =
      WithoutTrailingBlanks(std::string_view(record.address.data(), record.address.size()));
  std::string_view typed = WithoutTrailingBlanks(text);
  return rule == MatchRule::kExact ? stored == typed : SameIgnoringCase(stored, typed);
}

}  // namespace talwick
