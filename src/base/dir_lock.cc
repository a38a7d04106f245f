#include "base/dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/runtime_failure.h"

namespace talwick {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& dir, int error) {
  throw RuntimeFailure(what + " " + dir.string() + ": " + std::strerror(error));
}

// flock, tried again after a signal that did not end the program (a resize).
int Flock(int fd, int operation) {
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

DirLock::~DirLock() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
}

DirLock LockDirectory(const std::filesystem::path& dir, const LockWaitNotice& notice) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open the directory", dir, errno);
  DirLock lock(fd);
  if (Flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
  if (errno != EWOULDBLOCK) Fail("cannot lock the directory", dir, errno);
  if (notice) notice(true);
  if (Flock(fd, LOCK_EX) != 0) Fail("cannot lock the directory", dir, errno);
  if (notice) notice(false);
  return lock;
}

}  // namespace talwick
