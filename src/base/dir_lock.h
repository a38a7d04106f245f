// The lock of the program's directory: every change to its files runs under it, so
// any number of talwick processes can work in one directory without losing a change.
#pragma once

#include <filesystem>
#include <functional>

namespace talwick {

// Told when a step must wait for the lock (true) and when it goes on after that wait
// (false). Empty: nobody is told.
using LockWaitNotice = std::function<void(bool waiting)>;

// Holds the directory's lock until it goes out of scope.
class DirLock {
 public:
  explicit DirLock(int fd) : fd_(fd) {}
  DirLock(DirLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DirLock& operator=(DirLock&&) = delete;
  ~DirLock();

 private:
  int fd_;
};

// Takes the exclusive lock of `dir`, waiting while another process holds it (`notice`
// is told so once, before the wait, and again once it is over). Signals still end the
// program while it waits. RuntimeFailure when the directory cannot be locked.
//
// The lock is flock(2) on a descriptor of the directory itself: it belongs to that open
// descriptor, so it goes with the process however it ends (the kernel closes the
// descriptor, even after a kill -9); it is on the directory, whose inode stays the same
// while NODE.DAT or ROUTE.FD in it are replaced by a rename (a lock on the replaced file
// would guard the old inode only); and it needs no lock file of its own beside the
// sysop's files. Never take it twice in one process: a second descriptor waits for the
// first.
DirLock LockDirectory(const std::filesystem::path& dir, const LockWaitNotice& notice);

}  // namespace talwick
