/*
 * Resolves a file name one link at a time, holding directories by descriptor so that a later
 * rename of a directory does not redirect the work. PlaceOf splits a path into an open directory
 * and a last name, LookAt tells what stands there, and FollowLink moves the place on by a single
 * link, so a chain of links takes repeated calls. Errors end in exceptions; a missing entry is an
 * ordinary false.
 */
#include "base/file_place.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/runtime_failure.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

// The message takes errno as it stands: call this straight after the failing call, or set errno
// first where no call failed.
[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
  throw RuntimeFailure(what + " " + path.string() + ": " + std::strerror(errno));
}

// "mailer (uid 1001)"; a user without an entry in the user database by number alone.
std::string OwnerText(uid_t uid) {
  std::string number = "uid " + std::to_string(uid);
  // The entry's strings lie in this buffer, so the name is copied into the result before it goes.
  // An entry too big for it gives the number alone.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return number;
  }
  return std::string(found->pw_name) + " (" + number + ")";
}

// The whole text must be a number: "1001" matches uid 1001, while "1001x" stops short of the end
// and an overflowing value sets `error`.
bool IsSudoUser(uid_t uid) {
  const char* text = std::getenv("SUDO_UID");
  if (text == nullptr) return false;
  std::string_view digits(text);
  uid_t sudo_uid = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), sudo_uid);
  return error == std::errc() && end == digits.data() + digits.size() && !digits.empty() &&
         sudo_uid == uid;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this check a self-assignment would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

bool TrustedLinkOwner(uid_t uid) { return uid == ::geteuid() || uid == 0 || IsSudoUser(uid); }

FilePlace PlaceOf(const fs::path& path) {
  fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::string name = path.filename().string();
  // A path such as "dir/" has an empty last component.
  if (name.empty() || name == "." || name == "..") {
    errno = EISDIR;
    Fail("cannot open", path);
  }
  UniqueFd dir(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) Fail("cannot open the directory", parent);
  return {std::move(dir), std::move(name)};
}

bool LookAt(const FilePlace& place, const fs::path& shown, struct stat& info) {
  if (::fstatat(place.dir.get(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return true;
  if (errno == ENOENT) return false;
  Fail("cannot look at", shown);
}

bool FollowLink(FilePlace& place, const fs::path& shown) {
  UniqueFd link(::openat(place.dir.get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (link.get() < 0) {
    if (errno == ENOENT) return false;
    Fail("cannot open", shown);
  }
  struct stat info {};
  // The empty name with AT_EMPTY_PATH asks about the open link itself, so the owner checked and
  // the target read below belong to the same link.
  if (::fstatat(link.get(), "", &info, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
    Fail("cannot look at", shown);
  }
  if (!S_ISLNK(info.st_mode)) return false;
  if (!TrustedLinkOwner(info.st_uid)) throw UntrustedLink(shown.string(), OwnerText(info.st_uid));
  char target[PATH_MAX];
  ssize_t n = ::readlinkat(link.get(), "", target, sizeof target);
  if (n < 0) Fail("cannot read the link", shown);
  // readlinkat cuts a long target without an error, so a full buffer counts as too long.
  if (static_cast<size_t>(n) >= sizeof target) {
    errno = ENAMETOOLONG;
    Fail("cannot read the link", shown);
  }
  fs::path next(std::string(target, static_cast<size_t>(n)));
  std::string name = next.filename().string();
  if (name.empty() || name == "." || name == "..") {
    throw RuntimeFailure(shown.string() + " is not a regular file");
  }
  // A relative target starts from the link's own directory: "../data/NODE.DAT" opens "../data"
  // from there and leaves the name NODE.DAT. A bare name keeps the directory.
  if (next.has_parent_path()) {
    // The directories on the way are the link owner's choice; only the last name is
    // one of the program's files.
    UniqueFd dir(
        ::openat(place.dir.get(), next.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) Fail("cannot open the directory of the link's target", shown);
    place.dir = std::move(dir);
  }
  place.name = std::move(name);
  return true;
}

void FlushDirectoryOf(const FilePlace& place, const fs::path& shown, const FileSystem& disk) {
  // A descriptor opened as a path cannot be flushed: the directory is opened for it.
  UniqueFd dir(::openat(place.dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) Fail("cannot open the directory of", shown);
  if (disk.Flush(dir.get()) != 0) Fail("cannot flush the directory of", shown);
}

}  // namespace talwick
