#include "base/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "base/file_place.h"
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

[[noreturn]] void FailNotRegular(const fs::path& path) {
  throw RuntimeFailure(path.string() + " is not a regular file");
}

[[noreturn]] void FailTooManySteps(const fs::path& path) {
  errno = ELOOP;
  Fail("cannot open", path);
}

// What the directory's NODE.DAT is owned by; false when there is no regular file of
// that name to ask (a link that is not followed counts as none).
bool NodeListOwner(const fs::path& dir, uid_t& uid, gid_t& gid) {
  try {
    UniqueFd list(OpenRegularFile(FindFile(dir, kNodeFileName), O_RDONLY));
    struct stat info {};
    if (list.get() < 0 || ::fstat(list.get(), &info) != 0) return false;
    uid = info.st_uid;
    gid = info.st_gid;
    return true;
  } catch (const RuntimeFailure&) {
    return false;
  }
}

// A new file takes the owner and group of the directory's NODE.DAT, so that the files of
// one node stay one user's whoever runs the program (root through sudo, say). Only root
// may give a file away: others keep their own, silently.
void TakeNodeListOwner(int fd, const fs::path& dir) {
  uid_t uid;
  gid_t gid;
  if (!NodeListOwner(dir, uid, gid)) return;
  if (::fchown(fd, uid, gid) != 0) {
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

// The program's directory: where the name was given, before any link.
fs::path DirectoryOf(const fs::path& path) {
  return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

// The suffix a temporary name gets: a dot and six letters or digits.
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

// Six letters or digits no other process is likely to pick at the same moment.
std::string TemporarySuffix() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6];
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid();
    for (unsigned char& byte : random) {
      byte = static_cast<unsigned char>(now);
      now >>= 5;
    }
  }
  std::string suffix(".");
  for (unsigned char byte : random) suffix += kLetters[byte % (sizeof kLetters - 1)];
  return suffix;
}

// Makes ".NAME.Ab12Cd" beside `place`'s entry, new, never through a link.
UniqueFd MakeTemporaryFile(const FilePlace& place, const fs::path& shown, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = "." + place.name + TemporarySuffix();
    int fd = ::openat(place.dir.get(), name.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return UniqueFd(fd);
    if (errno != EEXIST) break;
  }
  Fail("cannot create a temporary file for", shown);
}

// Opens `path` with `flags` (O_NONBLOCK and O_CLOEXEC added, so that no open waits on a
// FIFO, say), following only the links the rule trusts, and checks that a regular file
// was opened. `created` tells whether O_CREAT made it; `place` is left at the file's
// entry. -1 with errno set when the open itself fails.
int OpenAtPlace(const fs::path& path, int flags, mode_t mode, struct stat& info, bool& created,
                FilePlace& place) {
  place = PlaceOf(path);
  created = false;
  const bool create = (flags & O_CREAT) != 0;
  const bool exclusive = create && (flags & O_EXCL) != 0;
  const int open_flags = (flags & ~(O_CREAT | O_EXCL)) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (int step = 0; step < kMaxLinkSteps; ++step) {
    int fd = -1;
    if (!exclusive) {
      fd = ::openat(place.dir.get(), place.name.c_str(), open_flags);
      if (fd < 0 && errno == ELOOP) {
        FollowLink(place, path);
        continue;
      }
      if (fd < 0 && (errno != ENOENT || !create)) return -1;
    }
    if (fd < 0) {
      // Nothing there: made new, so that a link planted meanwhile is not written through.
      fd = ::openat(place.dir.get(), place.name.c_str(), open_flags | O_CREAT | O_EXCL, mode);
      if (fd < 0 && errno == EEXIST) {
        struct stat there {};
        if (LookAt(place, path, there) && S_ISLNK(there.st_mode)) {
          FollowLink(place, path);
          continue;
        }
        if (exclusive) {
          errno = EEXIST;
          return -1;
        }
        continue;  // made by another process meanwhile: opened as it is
      }
      if (fd < 0) return -1;
      created = true;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      FailNotRegular(path);
    }
    return fd;
  }
  FailTooManySteps(path);
}

// Follows the trusted links at `path` to the entry a replacement or removal acts on.
// `old` is what stands there, `there` false when nothing does. A name that leads to
// anything but a regular file is a RuntimeFailure.
FilePlace FinalPlace(const fs::path& path, struct stat& old, bool& there) {
  FilePlace place = PlaceOf(path);
  for (int step = 0; step < kMaxLinkSteps; ++step) {
    there = LookAt(place, path, old);
    if (there && S_ISLNK(old.st_mode)) {
      FollowLink(place, path);
      continue;
    }
    if (there && !S_ISREG(old.st_mode)) FailNotRegular(path);
    return place;
  }
  FailTooManySteps(path);
}

void ReadInPieces(const fs::path& path, const ByteSink& take) {
  UniqueFd fd(OpenRegularFile(path, O_RDONLY));
  if (fd.get() < 0) Fail("cannot open", path);
  ReadDescriptorInPieces(fd.get(), path.string(), take);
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

bool NameExists(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

int OpenRegularFile(const fs::path& path, int flags) {
  struct stat info {};
  bool created;
  FilePlace place;
  return OpenAtPlace(path, flags & ~(O_CREAT | O_EXCL), 0, info, created, place);
}

int OpenOrMakeRegularFile(const fs::path& path, const FileSystem& disk, int flags, mode_t mode) {
  struct stat info {};
  bool created;
  FilePlace place;
  int fd = OpenAtPlace(path, flags | O_CREAT, mode, info, created, place);
  if (created) {
    UniqueFd opened(fd);
    FlushDirectoryOf(place, disk, path);
    fd = opened.release();
  }
  return fd;
}

std::string ReadWholeFile(const fs::path& path) {
  std::string bytes;
  ReadInPieces(path, [&](std::string_view piece) { bytes.append(piece); });
  return bytes;
}

void ReadFileInPieces(const fs::path& path, const ByteSink& take) { ReadInPieces(path, take); }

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

void ReadNamedFileInPieces(const fs::path& path, const ByteSink& take) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) Fail("cannot open", path);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) FailNotRegular(path);
  ReadDescriptorInPieces(fd.get(), path.string(), take);
}

void ReplaceFile(const fs::path& path, const FileSystem& disk, std::string_view bytes) {
  ReplaceFileWith(path, disk, [bytes](const ByteSink& write) { write(bytes); });
}

// How much of a replacement is written before the disk is set to work on it.
constexpr off_t kWritebackStep = 4 << 20;

void ReplaceFileWith(const fs::path& path, const FileSystem& disk,
                     const std::function<void(const ByteSink&)>& produce) {
  // A device, FIFO, socket or directory under the name is never replaced. Where the
  // name is a trusted link, the file it leads to is, and the temporary file goes beside
  // it; should the entry become a link meanwhile, the rename replaces the link itself.
  struct stat old {};
  bool replacing;
  FilePlace place = FinalPlace(path, old, replacing);
  SignalsHeld held(kEndingSignals);
  std::string temp;
  UniqueFd fd = MakeTemporaryFile(place, path, temp);
  try {
    TakeOverLooks(fd.get(), replacing ? &old : nullptr, DirectoryOf(path));
    // The disk is set to work on what is written so far every few MiB, so that it
    // writes while the rest is made and the flush at the end waits for the last part
    // only. Only a start: the flush below still decides.
    off_t written = 0, started = 0;
    produce([&](std::string_view bytes) {
      WriteAll(disk, fd.get(), bytes, path);
      written += static_cast<off_t>(bytes.size());
      if (written - started >= kWritebackStep) {
        ::sync_file_range(fd.get(), started, written - started, SYNC_FILE_RANGE_WRITE);
        started = written;
      }
    });
    if (disk.Flush(fd.get()) != 0) Fail("cannot flush", path);
    if (::close(fd.release()) != 0) Fail("cannot close", path);
    if (disk.RenameAt(place.dir.get(), temp.c_str(), place.dir.get(), place.name.c_str()) != 0) {
      Fail("cannot rename over", path);
    }
  } catch (...) {
    ::unlinkat(place.dir.get(), temp.c_str(), 0);
    throw;
  }
  // The new name must be on the disk as well before anything built on it is written.
  FlushDirectoryOf(place, disk, path);
}

void AppendToFile(const fs::path& path, const FileSystem& disk, std::string_view bytes) {
  struct stat info {};
  bool created;
  FilePlace place;
  UniqueFd fd(OpenAtPlace(path, O_WRONLY | O_APPEND | O_CREAT, 0644, info, created, place));
  if (fd.get() < 0) Fail("cannot open", path);
  if (created) TakeNodeListOwner(fd.get(), DirectoryOf(path));
  ssize_t n;
  do {
    n = disk.Write(fd.get(), bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  int saved = errno;
  if (n >= 0 && static_cast<size_t>(n) != bytes.size()) {
    // A short append (disk full): take the partial entry back off.
    // Best effort: the failure of the append is what gets reported.
    if (::fstat(fd.get(), &info) == 0 && ::ftruncate(fd.get(), info.st_size - n) != 0) {
    }
    saved = ENOSPC;
  }
  if (n < 0 || static_cast<size_t>(n) != bytes.size()) {
    // A file made here is taken away again: a full disk leaves no empty log behind.
    if (created) ::unlinkat(place.dir.get(), place.name.c_str(), 0);
    errno = saved;
    Fail("cannot append to", path);
  }
  if (created) FlushDirectoryOf(place, disk, path);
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
  // The entry itself goes, a trusted link too; what it leads to must be a regular file
  // (or nothing at all) and stays.
  struct stat info {};
  bool there;
  FinalPlace(path, info, there);
  FilePlace place = PlaceOf(path);
  if (::unlinkat(place.dir.get(), place.name.c_str(), 0) != 0 && errno != ENOENT) {
    Fail("cannot remove", path);
  }
}

}  // namespace talwick
