#include "base/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/runtime_failure.h"
#include "base/signals_held.h"
#include "base/text.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
  throw RuntimeFailure(what + " " + path.string() + ": " + std::strerror(errno));
}

void WriteAll(const FileSystem& disk, int fd, std::string_view bytes, const fs::path& path) {
  while (!bytes.empty()) {
    ssize_t n = disk.Write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      Fail("cannot write", path);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// The file a replacement lands on: the target of a symbolic link, followed to its end.
fs::path ReplacementTarget(const fs::path& path) {
  fs::path target = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(target, ec)) return target;
    fs::path next = fs::read_symlink(target, ec);
    if (ec) return target;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

[[noreturn]] void FailNotRegular(const fs::path& path) {
  throw RuntimeFailure(path.string() + " is not a regular file");
}

// A new file takes the owner and group of the directory's NODE.DAT, so that the files of
// one node stay one user's whoever runs the program (root through sudo, say). Only root
// may give a file away: others keep their own, silently.
void TakeNodeListOwner(int fd, const fs::path& dir) {
  struct stat list {};
  if (::stat(FindFile(dir, kNodeFileName).c_str(), &list) != 0 || !S_ISREG(list.st_mode)) return;
  if (::fchown(fd, list.st_uid, list.st_gid) != 0) {
    // not permitted: the file stays the process's own
  }
}

// The replacement gets the old file's owner, group and mode (owner first: a change of
// owner may clear the set-id bits); a new file NODE.DAT's owner and group, mode 0644.
void TakeOverLooks(int fd, const struct stat* old, const fs::path& dir) {
  if (old == nullptr) {
    TakeNodeListOwner(fd, dir);
  } else if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
    // not permitted (not root): the replacement is the process's own
  }
  ::fchmod(fd, old == nullptr ? 0644 : old->st_mode & 07777);
}

void FlushDirectory(const FileSystem& disk, const fs::path& dir) {
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) Fail("cannot open the directory", dir);
  if (disk.Flush(dir_fd) != 0) {
    int saved = errno;
    ::close(dir_fd);
    errno = saved;
    Fail("cannot flush the directory", dir);
  }
  ::close(dir_fd);
}

// The suffix mkstemp puts on a temporary name: a dot and six letters or digits.
constexpr size_t kTemporarySuffix = 7;

bool IsTemporarySuffix(std::string_view suffix) {
  if (suffix.size() != kTemporarySuffix || suffix[0] != '.') return false;
  for (char c : suffix.substr(1)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The files ReplaceFile replaces in the program's directory, in any spelling: the fixed
// names and the dated backups MMDD.FD.
bool IsReplacedFileName(std::string_view name) {
  for (std::string_view fixed : {kConfigFileName, kNodeFileName, kRouteFileName, kBatchFileName}) {
    if (SameIgnoringCase(name, fixed)) return true;
  }
  return name.size() == 7 &&
         std::all_of(name.begin(), name.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }) &&
         SameIgnoringCase(name.substr(4), ".FD");
}

// ".NODE.DAT.Ab12Cd": what ReplaceFile names the temporary file of NODE.DAT.
bool IsLeftoverTemporaryName(std::string_view name) {
  if (name.size() <= 1 + kTemporarySuffix || name[0] != '.') return false;
  return IsTemporarySuffix(name.substr(name.size() - kTemporarySuffix)) &&
         IsReplacedFileName(name.substr(1, name.size() - 1 - kTemporarySuffix));
}

// OpenRegularFile, with what fstat found in `info`.
int OpenRegular(const fs::path& path, int flags, mode_t mode, struct stat& info) {
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    FailNotRegular(path);
  }
  return fd;
}

// ReadFileInPieces; `opened` is told the file's size before the first piece.
void ReadInPieces(const fs::path& path, const std::function<void(off_t size)>& opened,
                  const ByteSink& take) {
  struct stat info {};
  int fd = OpenRegular(path, O_RDONLY, 0, info);
  if (fd < 0) Fail("cannot open", path);
  try {
    opened(info.st_size);
    ReadDescriptorInPieces(fd, path.string(), take);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

}  // namespace

fs::path FindFile(const fs::path& dir, std::string_view name) {
  fs::path exact = dir / name;
  std::error_code ec;
  if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (SameIgnoringCase(entry, name)) return it->path();
  }
  return exact;
}

int OpenRegularFile(const fs::path& path, int flags, mode_t mode) {
  struct stat info {};
  return OpenRegular(path, flags, mode, info);
}

std::string ReadWholeFile(const fs::path& path) {
  std::string bytes;
  ReadInPieces(
      path, [&](off_t size) { bytes.reserve(static_cast<size_t>(size)); },
      [&](std::string_view piece) { bytes.append(piece); });
  return bytes;
}

void ReadDescriptorInPieces(int fd, std::string_view name, const ByteSink& take) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("cannot read", fs::path(name));
    if (n == 0) break;
    take(std::string_view(buffer, static_cast<size_t>(n)));
  }
}

void ReadFileInPieces(const fs::path& path, const ByteSink& take) {
  ReadInPieces(
      path, [](off_t) {}, take);
}

void ReplaceFile(const fs::path& path, std::string_view bytes, const FileSystem& disk) {
  ReplaceFileWith(
      path, [bytes](const ByteSink& write) { write(bytes); }, disk);
}

// How much of a replacement is written before the disk is set to work on it.
constexpr off_t kWritebackStep = 4 << 20;

void ReplaceFileWith(const fs::path& path, const std::function<void(const ByteSink&)>& produce,
                     const FileSystem& disk) {
  fs::path target = ReplacementTarget(path);
  fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string temp_name(".");
  temp_name.append(target.filename().string()).append(".XXXXXX");
  std::string temp = (dir / temp_name).string();
  // A device, FIFO, socket or directory under the name is never replaced.
  struct stat old {};
  bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) FailNotRegular(target);
  SignalsHeld held(kEndingSignals);
  int fd = ::mkstemp(temp.data());
  if (fd < 0) Fail("cannot create a temporary file for", target);
  try {
    TakeOverLooks(fd, replacing ? &old : nullptr, dir);
    // The disk is set to work on what is written so far every few MiB, so that it
    // writes while the rest is made and the flush at the end waits for the last part
    // only. Only a start: the flush below still decides.
    off_t written = 0, started = 0;
    produce([&](std::string_view bytes) {
      WriteAll(disk, fd, bytes, target);
      written += static_cast<off_t>(bytes.size());
      if (written - started >= kWritebackStep) {
        ::sync_file_range(fd, started, written - started, SYNC_FILE_RANGE_WRITE);
        started = written;
      }
    });
    if (disk.Flush(fd) != 0) Fail("cannot flush", target);
    if (::close(fd) != 0) {
      fd = -1;
      Fail("cannot close", target);
    }
    fd = -1;
    if (disk.Rename(temp.c_str(), target.c_str()) != 0) Fail("cannot rename over", target);
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  // The new name must be on the disk as well before anything built on it is written.
  FlushDirectory(disk, dir);
}

void AppendToFile(const fs::path& path, std::string_view bytes, const FileSystem& disk) {
  // A file made here is taken away again when the write fails: a full disk leaves no
  // empty log behind.
  bool created = false;
  int fd;
  for (;;) {
    fd = OpenRegularFile(path, O_WRONLY | O_APPEND);
    if (fd >= 0 || errno != ENOENT) break;
    fd = OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL);
    created = fd >= 0;
    // Another talwick made it in between (each menu pass makes and removes RUNIT.BAT):
    // append to that one.
    if (created || errno != EEXIST) break;
  }
  if (fd < 0) Fail("cannot open", path);
  if (created)
    TakeNodeListOwner(fd, path.parent_path().empty() ? fs::path(".") : path.parent_path());
  ssize_t n;
  do {
    n = disk.Write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  int saved = errno;
  if (n >= 0 && static_cast<size_t>(n) != bytes.size()) {
    // A short append (disk full): take the partial entry back off.
    struct stat info {};
    // Best effort: the failure of the append is what gets reported.
    if (::fstat(fd, &info) == 0 && ::ftruncate(fd, info.st_size - n) != 0) {
    }
    saved = ENOSPC;
  }
  ::close(fd);
  if (n < 0 || static_cast<size_t>(n) != bytes.size()) {
    if (created) ::unlink(path.c_str());
    errno = saved;
    Fail("cannot append to", path);
  }
}

void RemoveLeftoverTemporaryFiles(const fs::path& dir, const LockWaitNotice& notice) {
  DirLock lock = LockDirectory(dir, notice);
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind_ec;
    if (IsLeftoverTemporaryName(it->path().filename().string()) &&
        it->symlink_status(kind_ec).type() == fs::file_type::regular) {
      ::unlink(it->path().c_str());
    }
  }
}

void RemoveFile(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) FailNotRegular(path);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) Fail("cannot remove", path);
}

}  // namespace talwick
