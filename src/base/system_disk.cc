#include "base/system_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/runtime_failure.h"
#include "base/text.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

// The place a staged file goes to, kept with it until it is placed.
struct StagePlace {
  UniqueFd dir;
  std::string entry;  // the name at that place the staged file takes
  bool old = false;   // whether a file stands there now
};

class SystemReadFile final : public ReadFile {
 public:
  SystemReadFile(UniqueFd fd, off_t size, std::string shown)
      : fd_(std::move(fd)), size_(size), shown_(std::move(shown)) {}
  off_t Size() const override { return size_; }
  size_t ReadAt(char* to, size_t size, off_t offset) const override {
    size_t done = 0;
    while (done < size) {
      ssize_t n = ::pread(fd_.get(), to + done, size - done, offset + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) FailWithErrno("cannot read", shown_);
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }

 private:
  UniqueFd fd_;
  off_t size_;
  std::string shown_;
};

[[noreturn]] void FailNotRegular(const std::string& shown) {
  throw RuntimeFailure(shown + " is not a regular file");
}

// Six letters or digits no other process is likely to pick at the same moment.
std::string RandomLetters() {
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
  std::string letters;
  for (unsigned char byte : random) letters += kLetters[byte % (sizeof kLetters - 1)];
  return letters;
}

void WriteAll(int fd, std::string_view bytes, const std::string& shown) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      FailWithErrno("cannot write", shown);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

mode_t CurrentUmask() {
  mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// How much of a new file is written before the disk is set to work on it.
constexpr off_t kWritebackStep = 4 << 20;

}  // namespace

std::unique_ptr<ReadFile> ReadFileOf(UniqueFd fd, std::string shown) {
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) FailWithErrno("cannot look at", shown);
  return std::make_unique<SystemReadFile>(std::move(fd), info.st_size, std::move(shown));
}

SystemDisk::SystemDisk(const fs::path& path, const fs::path& shown)
    : Disk(shown.empty() ? path : shown), new_mode_(0666 & ~CurrentUmask()) {
  UniqueFd walked =
      WalkToDirectory(AT_FDCWD, path.empty() ? fs::path(".") : path, where().string());
  dir_ = UniqueFd(::openat(walked.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_.get() < 0) FailWithErrno("cannot read the directory", where().string());
}

namespace {

// The names of the directory's entries, in the order it lists them; none when it cannot
// be listed.
std::vector<std::string> EntryNames(int dir) {
  std::vector<std::string> names;
  int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return names;
  DIR* entries = ::fdopendir(listed);
  if (entries == nullptr) {
    ::close(listed);
    return names;
  }
  while (dirent* entry = ::readdir(entries)) names.emplace_back(entry->d_name);
  ::closedir(entries);
  return names;
}

}  // namespace

std::string SystemDisk::Find(std::string_view name) const {
  std::string exact(name);
  struct stat info {};
  if (::fstatat(dir_.get(), exact.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return exact;
  for (std::string& entry : EntryNames(dir_.get())) {
    if (SameIgnoringCase(entry, name)) return entry;
  }
  return exact;
}

bool SystemDisk::Exists(std::string_view name) const {
  struct stat info {};
  return ::fstatat(dir_.get(), std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

std::vector<std::string> SystemDisk::RegularFiles() const {
  std::vector<std::string> names;
  for (std::string& entry : EntryNames(dir_.get())) {
    struct stat info {};
    if (::fstatat(dir_.get(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode)) {
      names.push_back(std::move(entry));
    }
  }
  return names;
}

std::unique_ptr<ReadFile> SystemDisk::OpenForReading(std::string_view name) const {
  const std::string shown = Shown(name);
  for (int step = 0; step < kMaxLinkSteps; ++step) {
    struct stat info {};
    bool there;
    FilePlace place = FinalPlace(dir_.get(), std::string(name), shown, info, there);
    if (!there) return nullptr;
    if (!S_ISREG(info.st_mode)) FailNotRegular(shown);
    // Opened without following, and never waiting (on a FIFO put there meanwhile, say).
    UniqueFd fd(::openat(place.dir.get(), place.name.c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 && (errno == ELOOP || errno == ENOENT)) continue;  // changed meanwhile
    if (fd.get() < 0) FailWithErrno("cannot open", shown);
    if (::fstat(fd.get(), &info) != 0) FailWithErrno("cannot look at", shown);
    if (!S_ISREG(info.st_mode)) FailNotRegular(shown);
    return std::make_unique<SystemReadFile>(std::move(fd), info.st_size, shown);
  }
  errno = ELOOP;
  FailWithErrno("cannot open", shown);
}

bool SystemDisk::ModelOwner(uid_t& uid, gid_t& gid) const {
  if (owner_model_.empty()) return false;
  try {
    struct stat info {};
    bool there;
    std::string model = Find(owner_model_);
    FilePlace place = FinalPlace(dir_.get(), model, Shown(model), info, there);
    if (!there || !S_ISREG(info.st_mode)) return false;
    uid = info.st_uid;
    gid = info.st_gid;
    return true;
  } catch (const RuntimeFailure&) {
    return false;
  }
}

// A replacement takes the old file's owner, group and permission bits, never set-id,
// sticky or execute bits (owner first: a change of owner may clear bits); a new file
// the owner model's owner and group and 0666 less the umask. Only root may give a file
// away: others keep their own, silently.
void SystemDisk::SetLooks(int fd, const struct stat* old) const {
  uid_t uid;
  gid_t gid;
  if (old != nullptr) {
    if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
      // not permitted (not root): the replacement is the process's own
    }
  } else if (ModelOwner(uid, gid) && ::fchown(fd, uid, gid) != 0 &&
             ::fchown(fd, static_cast<uid_t>(-1), gid) != 0) {
    // not permitted: the file stays the process's own
  }
  ::fchmod(fd, old != nullptr ? old->st_mode & 0666 : new_mode_);
}

StagedFile SystemDisk::Stage(std::string_view name, const ByteProducer& produce) const {
  const std::string shown = Shown(name);
  struct stat old {};
  bool there;
  auto place = std::make_shared<StagePlace>();
  FilePlace final = FinalPlace(dir_.get(), std::string(name), shown, old, there);
  if (there && !S_ISREG(old.st_mode)) FailNotRegular(shown);
  place->dir = std::move(final.dir);
  place->entry = std::move(final.name);
  place->old = there;
  std::string temp;
  UniqueFd fd;
  for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
    temp = TemporaryName(place->entry) + RandomLetters();
    fd = UniqueFd(::openat(place->dir.get(), temp.c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0 && errno != EEXIST) break;
  }
  if (fd.get() < 0) FailWithErrno("cannot create a temporary file for", shown);
  try {
    SetLooks(fd.get(), there ? &old : nullptr);
    // The disk is set to work on what is written so far every few MiB, so that the
    // flush at the end waits for the last part only.
    off_t written = 0, started = 0;
    produce([&](std::string_view bytes) {
      WriteAll(fd.get(), bytes, shown);
      written += static_cast<off_t>(bytes.size());
      if (written - started >= kWritebackStep) {
        ::sync_file_range(fd.get(), started, written - started, SYNC_FILE_RANGE_WRITE);
        started = written;
      }
    });
    if (::fsync(fd.get()) != 0) FailWithErrno("cannot flush", shown);
    if (::close(fd.release()) != 0) FailWithErrno("cannot close", shown);
  } catch (...) {
    ::unlinkat(place->dir.get(), temp.c_str(), 0);
    throw;
  }
  return {std::string(name), temp, place};
}

PlacedFile SystemDisk::Place(const StagedFile& staged, bool keep) const {
  const auto& place = *static_cast<const StagePlace*>(staged.place.get());
  const std::string shown = Shown(staged.name);
  PlacedFile placed{staged, ""};
  bool moved_away = false;
  if (keep && place.old) {
    // A second name for the old file, so that the undo is a rename and needs no room.
    // Where the system allows no hard link of it (another user's file), it is renamed
    // away instead, and its name stands empty for a moment.
    for (int attempt = 0; attempt < 100 && placed.kept.empty(); ++attempt) {
      std::string kept = TemporaryName(place.entry) + RandomLetters();
      if (::linkat(place.dir.get(), place.entry.c_str(), place.dir.get(), kept.c_str(), 0) == 0) {
        placed.kept = kept;
      } else if (errno == EPERM || errno == EMLINK) {
        if (::renameat(place.dir.get(), place.entry.c_str(), place.dir.get(), kept.c_str()) != 0) {
          FailWithErrno("cannot keep the old", shown);
        }
        placed.kept = kept;
        moved_away = true;
      } else if (errno != EEXIST) {
        FailWithErrno("cannot keep the old", shown);
      }
    }
    if (placed.kept.empty()) FailWithErrno("cannot keep the old", shown);
  }
  if (::renameat(place.dir.get(), staged.temp.c_str(), place.dir.get(), place.entry.c_str()) != 0) {
    int error = errno;
    if (moved_away) {
      ::renameat(place.dir.get(), placed.kept.c_str(), place.dir.get(), place.entry.c_str());
    } else if (!placed.kept.empty()) {
      ::unlinkat(place.dir.get(), placed.kept.c_str(), 0);
    }
    errno = error;
    FailWithErrno("cannot rename over", shown);
  }
  return placed;
}

void SystemDisk::Unplace(const PlacedFile& placed) const {
  const auto& place = *static_cast<const StagePlace*>(placed.staged.place.get());
  const std::string shown = Shown(placed.staged.name);
  int result = placed.kept.empty() ? ::unlinkat(place.dir.get(), place.entry.c_str(), 0)
                                   : ::renameat(place.dir.get(), placed.kept.c_str(),
                                                place.dir.get(), place.entry.c_str());
  if (result != 0) FailWithErrno("cannot put back", shown);
}

void SystemDisk::Discard(const StagedFile& staged) const noexcept {
  const auto& place = *static_cast<const StagePlace*>(staged.place.get());
  ::unlinkat(place.dir.get(), staged.temp.c_str(), 0);
}

void SystemDisk::Forget(const PlacedFile& placed) const noexcept {
  if (placed.kept.empty()) return;
  const auto& place = *static_cast<const StagePlace*>(placed.staged.place.get());
  ::unlinkat(place.dir.get(), placed.kept.c_str(), 0);
}

void SystemDisk::FlushDirectory() const {
  if (::fsync(dir_.get()) != 0) FailWithErrno("cannot flush the directory", where().string());
}

void SystemDisk::Append(std::string_view name, std::string_view bytes) const {
  const std::string shown = Shown(name);
  struct stat info {};
  bool there;
  FilePlace place = FinalPlace(dir_.get(), std::string(name), shown, info, there);
  bool made = false;
  UniqueFd fd(::openat(place.dir.get(), place.name.c_str(),
                       O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0 && errno == ENOENT) {
    // Made new, so that a link planted meanwhile is not written through.
    fd = UniqueFd(::openat(place.dir.get(), place.name.c_str(),
                           O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    made = fd.get() >= 0;
  }
  if (fd.get() < 0) FailWithErrno("cannot open", shown);
  if (::fstat(fd.get(), &info) != 0) FailWithErrno("cannot look at", shown);
  if (!S_ISREG(info.st_mode)) FailNotRegular(shown);
  if (made) {
    SetLooks(fd.get(), nullptr);
  } else {
    // Written in place: a second name of the file (a hard link made by someone else) or
    // a file of a user the program does not trust could be anybody's file.
    uid_t model_uid = 0;
    gid_t model_gid = 0;
    bool model = ModelOwner(model_uid, model_gid);
    if (info.st_nlink != 1) {
      throw RuntimeFailure(shown + " has " + std::to_string(info.st_nlink) +
                           " names (hard links): not written");
    }
    if (!TrustedLinkOwner(info.st_uid) && !(model && info.st_uid == model_uid)) {
      throw RuntimeFailure(shown + " belongs to " + OwnerText(info.st_uid) + ": not written");
    }
  }
  ssize_t n;
  do {
    n = ::write(fd.get(), bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0 || static_cast<size_t>(n) != bytes.size()) {
    int saved = n < 0 ? errno : ENOSPC;
    // A short append (disk full) is taken back off; a file made here goes again.
    if (n > 0 && ::ftruncate(fd.get(), info.st_size) != 0) {
    }
    if (made) ::unlinkat(place.dir.get(), place.name.c_str(), 0);
    errno = saved;
    FailWithErrno("cannot append to", shown);
  }
  if (made && ::fsync(dir_.get()) != 0) FailWithErrno("cannot flush the directory of", shown);
}

void SystemDisk::Remove(std::string_view name) const {
  // The entry itself goes, a trusted link too; what it leads to must be a regular file
  // (or nothing at all) and stays.
  const std::string shown = Shown(name);
  struct stat info {};
  bool there;
  FinalPlace(dir_.get(), std::string(name), shown, info, there);
  if (there && !S_ISREG(info.st_mode)) FailNotRegular(shown);
  if (::unlinkat(dir_.get(), std::string(name).c_str(), 0) != 0 && errno != ENOENT) {
    FailWithErrno("cannot remove", shown);
  }
}

int SystemDisk::OpenLockFile(bool& making) const {
  const char* name = kLockFileName.data();
  making = false;
  int fd = ::openat(dir_.get(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) return fd;
  making = true;
  fd = ::openat(dir_.get(), name, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? OpenLockFile(making) : -1;
  // Those who share NODE.DAT's group may take it too; nobody else can open it.
  uid_t uid;
  gid_t gid;
  if (ModelOwner(uid, gid) && ::fchown(fd, static_cast<uid_t>(-1), gid) == 0) ::fchmod(fd, 0660);
  return fd;
}

void RemoveUnderLockNow(int dir, const char* name) {
  const char* lock = kLockFileName.data();
  for (int tries = 0; tries < 100; ++tries) {
    // The lock file's own lock, held only while it is still the file under its name.
    int fd = ::openat(dir, lock, O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat held {
    }, named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
        ::fstatat(dir, lock, &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      ::unlinkat(dir, name, 0);
      ::unlinkat(dir, lock, 0);
      ::close(fd);  // the lock goes with the descriptor
      return;
    }
    ::close(fd);
    timespec step{0, 10'000'000};
    ::nanosleep(&step, nullptr);
  }
}

std::optional<DirLock> SystemDisk::TryLock(const std::string& shown) const {
  bool making;
  UniqueFd fd(OpenLockFile(making));
  if (fd.get() < 0) {
    if (errno == ELOOP) throw RuntimeFailure(shown + " is a link: not talwick's lock");
    // Another user's talwick holds a lock file this user may not open: it is waited for.
    if (!making && errno == EACCES) return std::nullopt;
    if (!making || (errno != EACCES && errno != EROFS && errno != EPERM)) {
      FailWithErrno("cannot open the lock", shown);
    }
    // A directory this user may not write in takes no lock file of his: the directory
    // itself is locked then. Nothing can be changed in it by him, and the talwicks that
    // can change it hold the lock file, so only reads take this lock.
    fd = UniqueFd(::openat(dir_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) FailWithErrno("cannot lock", shown);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) FailWithErrno("cannot lock", shown);
      return std::nullopt;
    }
    int held = fd.release();
    return DirLock([held] { ::close(held); });
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) FailWithErrno("cannot look at", shown);
  if (info.st_nlink == 0) return std::nullopt;  // taken away by its holder meanwhile
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1) {
    throw RuntimeFailure(shown + " is not a lock file of talwick's");
  }
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) FailWithErrno("cannot lock", shown);
    return std::nullopt;
  }
  // The holder before takes its file away when it is done: a lock on a file no longer
  // under the name is no lock.
  struct stat named {};
  if (::fstatat(dir_.get(), kLockFileName.data(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      named.st_ino != info.st_ino || named.st_dev != info.st_dev) {
    return std::nullopt;
  }
  int dir = dir_.get();
  int held = fd.release();
  return DirLock([dir, held] {
    ::unlinkat(dir, kLockFileName.data(), 0);
    ::close(held);  // the lock goes with the descriptor
  });
}

DirLock SystemDisk::Lock(const LockWaitNotice& notice) const {
  const std::string shown = Shown(kLockFileName);
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  for (;; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    if (std::optional<DirLock> lock = TryLock(shown)) {
      if (told && notice) notice(false);
      return std::move(*lock);
    }
    // Held by another talwick (or let go just now): waited for.
    if (!told) {
      told = true;
      if (notice) notice(true);
    }
    if (lock_wait_.count() > 0 && std::chrono::steady_clock::now() - start >= lock_wait_) {
      throw RuntimeFailure("another talwick has held the lock of " + where().string() + " for " +
                           std::to_string(lock_wait_.count()) + " seconds: gave up");
    }
  }
}

}  // namespace talwick
