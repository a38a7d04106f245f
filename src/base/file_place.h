// Where one of the program's names leads, link by link and directory by directory,
// decided on descriptors: a symbolic link is followed only when its owner is trusted, so
// that nobody else who can write in the directory (the mailer's group, say) points the
// program at a file of theirs, nor swaps a directory on the way for a link of theirs.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace talwick {

// A descriptor, closed when it goes out of scope: the one owner of every descriptor of a
// file the program opens.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// Whether a symbolic link owned by `uid` is followed: one of the user running the
// program (its effective user) or of root. Nobody else earns trust: not the directory's
// owner (the mailer may own the node directory), not the user who ran talwick through
// sudo (sudo may allow him talwick alone).
bool TrustedLinkOwner(uid_t uid);

// "mailer (uid 1001)"; a user without an entry in the user database by number alone.
std::string OwnerText(uid_t uid);

// Opens the directory `path` (from `start`, a directory descriptor, when relative) one
// component at a time, each opened without following a link; a link on the way is
// followed only when its owner is trusted, and its target walked the same way. Gives a
// descriptor opened as a path (O_PATH). UntrustedLink, naming `shown`, for a link not
// followed; RuntimeFailure when a component is missing or no directory.
UniqueFd WalkToDirectory(int start, const std::filesystem::path& path, const std::string& shown);

// An entry of a directory: the directory open as a path (O_PATH) and the name in it.
struct FilePlace {
  UniqueFd dir;
  std::string name;
};

// Follows the trusted links at `name` in the directory `dir` to the entry that stands at
// the end of them. `info` is what stands there (not followed), `there` false when nothing
// does. UntrustedLink for a link the rule does not follow; RuntimeFailure when a link
// cannot be read or there are too many of them.
FilePlace FinalPlace(int dir, const std::string& name, const std::string& shown, struct stat& info,
                     bool& there);

// How many links and changes of an entry one step goes through before it gives up.
inline constexpr int kMaxLinkSteps = 40;

// A ReadFile of an open regular file.
class ReadFile;
std::unique_ptr<ReadFile> ReadFileOf(UniqueFd fd, std::string shown);

[[noreturn]] void FailWithErrno(const std::string& what, const std::string& shown);

}  // namespace talwick
