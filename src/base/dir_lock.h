// The lock of the program's directory: every change to its files runs under it, so
// any number of talwick processes can work in one directory without losing a change.
#pragma once

#include <functional>
#include <utility>

namespace talwick {

// Told when a step must wait for the lock (true) and when it goes on after that wait
// (false). Empty: nobody is told.
using LockWaitNotice = std::function<void(bool waiting)>;

// Holds the directory's lock until it goes out of scope; the Disk that took it says
// how it is let go.
class DirLock {
 public:
  DirLock() = default;
  explicit DirLock(std::function<void()> release) : release_(std::move(release)) {}
  DirLock(DirLock&& other) noexcept : release_(std::exchange(other.release_, nullptr)) {}
  DirLock& operator=(DirLock&&) = delete;
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;
  ~DirLock() {
    if (release_) release_();
  }

 private:
  std::function<void()> release_;
};

}  // namespace talwick
