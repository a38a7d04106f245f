// A disk remounted read-only under the program: the menu's first step, taking away
// RUNIT.BAT, fails; the trap cannot write error.txt either, yet shows its message and
// ends on the space bar. Every file stays as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fault_support.h"

namespace talwick::testing {
namespace {

TEST(ReadOnlyDiskTest, TheMenuFailsTheTrapStillEndsAndNothingChanges) {
  if (!SmallDisk::Possible()) GTEST_SKIP() << "mounting a tmpfs needs root; not root here";
  for (bool batch_file_left : {false, true}) {
    SCOPED_TRACE(batch_file_left ? "RUNIT.BAT left by the viewer" : "no RUNIT.BAT");
    SmallDisk disk(64);
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    WriteFile(disk.File("TALWICK.CFG"), kConfig);
    WriteFile(disk.File("NODE.DAT"), NumberedNodes(3));
    WriteFile(disk.File("ROUTE.FD"), "; a route file\r\n");
    WriteFile(disk.File("error.txt"), "an earlier entry\r\n");
    if (batch_file_left) WriteFile(disk.File("RUNIT.BAT"), "VIEWIT.EXE ROUTE.FD\r\n");
    FileSnapshot before = TakeSnapshot(disk.dir());
    ASSERT_NO_FATAL_FAILURE(disk.RemountReadOnly());

    std::unique_ptr<PtySession> s = StartIn(disk.dir());
    ASSERT_TRUE(WaitForTrap(*s)) << s->ScreenText();
    EXPECT_EQ(s->CellText(10, 23, 40), " Check Your Setup and ERROR.TXT for Help");
    ASSERT_NO_FATAL_FAILURE(ExpectEndsOnSpace(*s));
    EXPECT_TRUE(SameFiles(before, TakeSnapshot(disk.dir())));
    s.reset();
  }
}

}  // namespace
}  // namespace talwick::testing
