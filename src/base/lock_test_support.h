// For the tests of the changes that run under the directory's lock: holds the lock as
// another talwick would and runs a change meanwhile, to see that it waits.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/dir_lock.h"
#include "base/system_disk.h"
#include "base/test_files_support.h"

namespace talwick {

// Whether another holder has the directory's lock now (tried through a disk of its own).
inline bool LockedElsewhere(const std::filesystem::path& dir) {
  struct Busy {};
  try {
    SystemDisk disk(dir);
    DirLock probe = disk.Lock([](bool waiting) {
      if (waiting) throw Busy{};
    });
    return false;
  } catch (const Busy&) {
    return true;
  }
}

// Every file of the directory and its bytes.
inline std::map<std::string, std::string> DirectoryFiles(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadWholeFile(entry);
  }
  return files;
}

// What a change did while the lock was held elsewhere.
struct WhileLocked {
  std::vector<bool> notices;                           // what the change was told
  std::map<std::string, std::string> files_meanwhile;  // the directory while it waited
};

// Holds the lock of `dir` as another process would, runs `change` on a thread of its
// own, and once the change says it waits, notes the directory; then lets it go on and
// waits for it to end. A change that never waits is still let finish (its notices then
// show it).
inline WhileLocked RunWhileLocked(const std::filesystem::path& dir,
                                  const std::function<void(const LockWaitNotice&)>& change) {
  WhileLocked result;
  std::mutex mutex;
  std::condition_variable told;
  bool waiting = false, done = false;
  LockWaitNotice notice = [&](bool now_waiting) {
    std::lock_guard<std::mutex> guard(mutex);
    result.notices.push_back(now_waiting);
    waiting = waiting || now_waiting;
    told.notify_all();
  };
  SystemDisk holder(dir);
  std::optional<DirLock> held(holder.Lock({}));
  std::thread worker([&] {
    try {
      change(notice);
    } catch (const std::exception& failure) {
      ADD_FAILURE() << "the change failed: " << failure.what();
    }
    std::lock_guard<std::mutex> guard(mutex);
    done = true;
    told.notify_all();
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    told.wait(lock, [&] { return waiting || done; });
  }
  result.files_meanwhile = DirectoryFiles(dir);
  held.reset();
  worker.join();
  return result;
}

}  // namespace talwick
