/*
 * Checks that the directory lock shuts others out while it is held and is free again once its
 * holder lets go or dies. Most tests take the lock through the fixture's disk and probe the
 * directory with LockedElsewhere, and a waiting taker is recorded by the notices it gets. The
 * crash cases fork a child as the holder, with a pipe to tell the parent when to go on.
 */
#include "base/dir_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/lock_test_support.h"
#include "base/runtime_failure.h"
#include "base/scratch_dir_test_support.h"
#include "base/test_files_support.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

using DirLockTest = ScratchDirTest;

TEST_F(DirLockTest, AFreeLockIsTakenWithoutANotice) {
  std::vector<bool> notices;
  {
    DirLock lock = disk_.Lock([&](bool waiting) { notices.push_back(waiting); });
    EXPECT_TRUE(LockedElsewhere(dir_));
  }
  EXPECT_FALSE(LockedElsewhere(dir_));
  EXPECT_TRUE(notices.empty());
}

TEST_F(DirLockTest, AHeldLockIsWaitedForWithANoticeBeforeAndAfter) {
  bool got_it = false;
  WhileLocked run = RunWhileLocked(dir_, [&](const LockWaitNotice& notice) {
    DirLock lock = disk_.Lock(notice);
    got_it = true;
  });
  EXPECT_TRUE(got_it);
  EXPECT_EQ(run.notices, (std::vector<bool>{true, false}));
}

// The lock is on the directory: replacing the files in it by a rename leaves it held.
TEST_F(DirLockTest, HoldsWhileTheFilesInTheDirectoryAreReplaced) {
  WriteWholeFile(dir_ / "NODE.DAT", "old");
  DirLock lock = disk_.Lock({});
  WriteWholeFile(dir_ / "NODE.DAT", "new");
  fs::rename(dir_ / "NODE.DAT", dir_ / "NODE.OLD");
  EXPECT_TRUE(LockedElsewhere(dir_));
}

// However the holder ends, the lock is free afterwards.
TEST_F(DirLockTest, IsReleasedWhenTheHolderDiesInAnyWay) {
  // None of these endings runs the destructor of the child's local DirLock, as even std::exit does
  // not unwind the stack. The release has to come from the end of the process itself.
  const struct {
    const char* how;
    void (*end)();
  } cases[] = {
      {"exit", [] { std::exit(0); }},
      {"_exit", [] { ::_exit(3); }},
      {"kill -9", [] { ::raise(SIGKILL); }},
      {"terminate signal", [] { ::raise(SIGTERM); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      DirLock lock = disk_.Lock({});
      char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
      c.end();
      ::_exit(2);
    }
    ::close(ready[1]);
    // The parent has closed its own write end, so a child that dies before sending its byte makes
    // the read return 0 and the test fail instead of hanging.
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);  // the child holds the lock now
    ::close(ready[0]);
    int status = 0;
    // The probe must come after the child is gone, or it could still find the lock held.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(LockedElsewhere(dir_));
  }
}

TEST_F(DirLockTest, ADirectoryThatCannotBeOpenedFails) {
  EXPECT_THROW(SystemDisk(dir_ / "missing"), RuntimeFailure);
}

}  // namespace
}  // namespace talwick
