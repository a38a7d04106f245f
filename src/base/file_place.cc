/*
 * Resolves a path to a directory descriptor plus a last name, reading symbolic links itself
 * instead of leaving them to the kernel. WalkToDirectory keeps a queue of components still to
 * visit and a descriptor of the directory reached so far; a link's target goes to the front of
 * that queue. FinalPlace does the same for the last name, calling WalkToDirectory when a target
 * names another directory. Both look at an entry through an O_PATH descriptor, and TrustedTarget
 * checks the owner before reading the link through that same descriptor.
 */
#include "base/file_place.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include "base/runtime_failure.h"

namespace talwick {

namespace fs = std::filesystem;

// The reason comes from errno, so a caller must get here before another call changes it; where no
// system call failed, the callers set errno first.
void FailWithErrno(const std::string& what, const std::string& shown) {
  throw RuntimeFailure(what + " " + shown + ": " + std::strerror(errno));
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test a self-assignment would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

bool TrustedLinkOwner(uid_t uid) { return uid == ::geteuid() || uid == 0; }

std::string OwnerText(uid_t uid) {
  std::string number = "uid " + std::to_string(uid);
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives 0 with `found` null, so both are tested; a failed lookup also
  // falls back to the number. The name in `entry` points into `buffer`, which must outlive its
  // use.
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return number;
  }
  return std::string(found->pw_name) + " (" + number + ")";
}

namespace {

// The target of the link open as a path at `link`, its owner checked first.
std::string TrustedTarget(int link, const struct stat& info, const std::string& shown) {
  if (!TrustedLinkOwner(info.st_uid)) throw UntrustedLink(shown, OwnerText(info.st_uid));
  char target[PATH_MAX];
  // The empty name makes readlinkat read the link that `link` itself is open on, so a swap of the
  // name since the owner check has no effect.
  ssize_t n = ::readlinkat(link, "", target, sizeof target);
  if (n < 0) FailWithErrno("cannot read the link", shown);
  // readlinkat cuts a long target silently and adds no NUL, so a completely filled buffer counts
  // as too long.
  if (static_cast<size_t>(n) >= sizeof target) {
    errno = ENAMETOOLONG;
    FailWithErrno("cannot read the link", shown);
  }
  return std::string(target, static_cast<size_t>(n));
}

UniqueFd OpenRoot() { return UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)); }

// Puts the components of `path` before those still waiting, in their order: "a/b" before a waiting
// "c" gives a, b, c. A leading "/" is dropped, so the caller must itself restart at the root.
void PushFront(std::deque<std::string>& parts, const fs::path& path) {
  std::vector<std::string> names;
  for (const fs::path& part : path.relative_path()) names.push_back(part.string());
  parts.insert(parts.begin(), names.begin(), names.end());
}

}  // namespace

UniqueFd WalkToDirectory(int start, const fs::path& path, const std::string& shown) {
  UniqueFd at(path.is_absolute()
                  ? OpenRoot()
                  : UniqueFd(::openat(start, ".", O_PATH | O_DIRECTORY | O_CLOEXEC)));
  if (at.get() < 0) FailWithErrno("cannot reach the directory", shown);
  std::deque<std::string> parts;
  PushFront(parts, path);
  int links = 0;
  while (!parts.empty()) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    // A trailing slash gives an empty part. ".." is not skipped: it is opened like any name, from
    // the directory really reached.
    if (part.empty() || part == ".") continue;
    UniqueFd next(::openat(at.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) FailWithErrno("cannot reach the directory", shown);
    struct stat info {};
    if (::fstatat(next.get(), "", &info, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
      FailWithErrno("cannot look at", shown);
    }
    if (S_ISLNK(info.st_mode)) {
      if (++links > kMaxLinkSteps) {
        errno = ELOOP;
        FailWithErrno("cannot reach the directory", shown);
      }
      fs::path target(TrustedTarget(next.get(), info, shown));
      // A relative target goes on from `at`, still the directory that holds the link. For "x/y"
      // with x a link to "/z", `at` becomes the root and the queue z, y.
      if (target.is_absolute()) {
        at = OpenRoot();
        if (at.get() < 0) FailWithErrno("cannot reach the directory", shown);
      }
      PushFront(parts, target);
      continue;
    }
    if (!S_ISDIR(info.st_mode)) {
      if (parts.empty()) throw RuntimeFailure(shown + " is not a directory");
      errno = ENOTDIR;
      FailWithErrno("cannot reach the directory", shown);
    }
    at = std::move(next);
  }
  return at;
}

FilePlace FinalPlace(int dir, const std::string& name, const std::string& shown, struct stat& info,
                     bool& there) {
  FilePlace place{UniqueFd(::openat(dir, ".", O_PATH | O_DIRECTORY | O_CLOEXEC)), name};
  if (place.dir.get() < 0) FailWithErrno("cannot open the directory of", shown);
  for (int step = 0; step < kMaxLinkSteps; ++step) {
    UniqueFd entry(::openat(place.dir.get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.get() < 0) {
      // A link to a missing file ends here too, with `place` naming the missing target; `info` may
      // then still describe the last link.
      if (errno != ENOENT) FailWithErrno("cannot open", shown);
      there = false;
      return place;
    }
    if (::fstatat(entry.get(), "", &info, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
      FailWithErrno("cannot look at", shown);
    }
    there = true;
    if (!S_ISLNK(info.st_mode)) return place;
    // The link is read through the descriptor that was checked, never by its name again.
    fs::path next(TrustedTarget(entry.get(), info, shown));
    std::string last = next.filename().string();
    // A target such as "mailer/" or ".." leaves no file name to look up in a directory.
    if (last.empty() || last == "." || last == "..") {
      throw RuntimeFailure(shown + " is not a regular file");
    }
    // A bare name stays in the same directory; "mailer/ROUTE.FD" moves `dir` to mailer and leaves
    // ROUTE.FD as the name.
    if (next.has_parent_path())
      place.dir = WalkToDirectory(place.dir.get(), next.parent_path(), shown);
    place.name = std::move(last);
  }
  // Forty lookups were all links, as when a link points to itself; a chain of 39 links still
  // reaches its end.
  errno = ELOOP;
  FailWithErrno("cannot open", shown);
}

}  // namespace talwick
