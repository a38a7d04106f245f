// Where one of the program's names leads, link by link, decided on descriptors: a
// symbolic link is followed only when its owner is trusted, so that nobody else who can
// write in the directory (the mailer's group, say) points the program at a file of theirs.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>

#include "base/file_system.h"

namespace talwick {

// A descriptor, closed when it goes out of scope.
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
// program, of root, or of the user who ran it through sudo (SUDO_UID). The directory's
// owner earns no trust: the mailer may own the node directory.
bool TrustedLinkOwner(uid_t uid);

// An entry of a directory: the directory open as a path (O_PATH) and the name in it.
struct FilePlace {
  UniqueFd dir;
  std::string name;
};

// The place of `path` itself: its directory opened, its last component. RuntimeFailure
// when the directory cannot be opened or the path ends in no name.
FilePlace PlaceOf(const std::filesystem::path& path);

// What stands at a place, not followed (lstat on a descriptor of the entry): false when
// nothing does. RuntimeFailure when it cannot be looked at.
bool LookAt(const FilePlace& place, const std::filesystem::path& shown, struct stat& info);

// `place` names a symbolic link: moves it to the link's target when the link's owner is
// trusted. The link is read through the descriptor that was checked, never by its name
// again. False when the name is no longer a link (it changed meanwhile: look again).
// UntrustedLink when the owner is not trusted; RuntimeFailure when the link cannot be
// read or points at no file name. `shown` names the program's file in messages.
bool FollowLink(FilePlace& place, const std::filesystem::path& shown);

// How many links and changes of an entry one step goes through before it gives up.
inline constexpr int kMaxLinkSteps = 40;

// Flushes the directory of `place` to disk: a file made or renamed there is then on it.
void FlushDirectoryOf(const FilePlace& place, const std::filesystem::path& shown,
                      const FileSystem& disk = RealFileSystem());

}  // namespace talwick
