// A disk that fills up at each of the program's writes: the write fails, the error trap
// logs it and shows its message, and every file is byte for byte as it was, or replaced
// whole where its operation had finished. No temporary file is left behind.
//
// The disk is a tmpfs of 4 KiB pages. A filler file takes all room but the pages a test
// wants free, so the failure comes exactly at the write under test.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_run.h"
#include "console/key_script_test_support.h"
#include "fault_support.h"

namespace talwick::testing {
namespace {

constexpr long kDiskPages = 64;
constexpr std::string_view kOldLog = "an earlier entry\r\n";
constexpr std::string_view kNewConfig = "1:2/3\r\nNew Board\r\nNew Sysop\r\n";
// The set-up dialog's three answers and their confirmation.
Keys SetUpKeys() { return Keys().Configuration("1:2/3", "New Board", "New Sysop").Confirm("Y"); }
// 204 records fill a page but for 16 bytes: the next record needs a page more.
constexpr int kRecordsInAPage = 204;

// A route file of older days, two pages long.
std::string OldRouteFile() {
  std::string text;
  while (text.size() < 5000) text += "; an older route file, kept until the next one\r\n";
  return text;
}

std::size_t PagesFor(std::size_t bytes) {
  return (bytes + SmallDisk::kPage - 1) / SmallDisk::kPage;
}

class DiskFullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SmallDisk::Possible()) GTEST_SKIP() << "mounting a tmpfs needs root; not root here";
    disk_ = std::make_unique<SmallDisk>(kDiskPages);
    if (!disk_->mounted()) GTEST_SKIP() << disk_->why_not();
    Put("TALWICK.CFG", kConfig);
    Put("error.txt", kOldLog);
    Put("ROUTE.FD", OldRouteFile());
  }
  void TearDown() override {
    session_.reset();  // the program ends before its disk goes
    disk_.reset();
  }

  void Put(std::string_view name, std::string_view bytes) { WriteFile(disk_->File(name), bytes); }

  // Fills the disk to `free_pages`, runs talwick with `args`, types `keys` all at once
  // (each prompt takes its line) and expects the trap, which ends on the space bar.
  void RunIntoTrap(std::vector<std::string> args, const std::string& keys, long free_pages) {
    before_ = TakeSnapshot(disk_->dir());
    ASSERT_NO_FATAL_FAILURE(disk_->LeaveFree(free_pages));
    session_ = StartIn(disk_->dir(), std::move(args));
    session_->Type(keys);
    ASSERT_TRUE(WaitForTrap(*session_)) << session_->ScreenText();
    ASSERT_NO_FATAL_FAILURE(ExpectEndsOnSpace(*session_));
  }

  // Every file as before but error.txt, which has one entry more, and `changed`, the
  // files of the operations that finished before the failure.
  void ExpectFilesAfterTheTrap(const FileSnapshot& changed = {}) {
    FileSnapshot after = TakeSnapshot(disk_->dir());
    std::string log_before = before_["error.txt"];
    std::string log_after = after["error.txt"];
    ASSERT_GE(log_after.size(), log_before.size());
    EXPECT_EQ(log_after.substr(0, log_before.size()), log_before);
    EXPECT_TRUE(IsOneLogEntry(std::string_view(log_after).substr(log_before.size())));
    FileSnapshot want = before_;
    for (const auto& [name, bytes] : changed) want[name] = bytes;
    want["error.txt"] = log_after;
    EXPECT_TRUE(SameFiles(want, after));
  }

  std::unique_ptr<SmallDisk> disk_;
  std::unique_ptr<PtySession> session_;
  FileSnapshot before_;
};

TEST_F(DiskFullTest, TheConfigurationStaysAsItWas) {
  Put("NODE.DAT", NumberedNodes(3));
  ASSERT_NO_FATAL_FAILURE(RunIntoTrap({"INSTALL"}, SetUpKeys(), 0));
  ExpectFilesAfterTheTrap();
}

TEST_F(DiskFullTest, TheSetUpDialogsAppendLeavesTheListAsItWas) {
  std::filesystem::remove(disk_->File("TALWICK.CFG"));
  Put("NODE.DAT", NumberedNodes(kRecordsInAPage));
  // The one free page takes the new configuration; the record then finds none.
  ASSERT_NO_FATAL_FAILURE(RunIntoTrap(
      {"INSTALL"}, SetUpKeys().Address("1:9/9").Holds({"y", "n", "y", "n"}).Confirm("Y"), 1));
  ExpectFilesAfterTheTrap({{"TALWICK.CFG", std::string(kNewConfig)}});
}

TEST_F(DiskFullTest, TheAddDialogsAppendLeavesTheListAsItWas) {
  // The first 16 bytes of the record still fit: the short write is taken back.
  Put("NODE.DAT", NumberedNodes(kRecordsInAPage));
  ASSERT_NO_FATAL_FAILURE(RunIntoTrap(
      {}, Keys().Choose("A").Address("1:9/9").Confirm("Y").Holds({"y", "n", "y", "n"}).Confirm("Y"),
      0));
  ExpectFilesAfterTheTrap();
}

TEST_F(DiskFullTest, ARewriteThatNeedsAPageLeavesTheRecordAsItWas) {
  // A rewrite in place needs no new room, except where the record lies over a hole of a
  // sparse file: record 205 has its address in page 1 and its flags in page 2, a hole.
  std::string nodes = NumberedNodes(kRecordsInAPage + 1, "NNNN");
  Put("NODE.DAT", nodes.substr(0, SmallDisk::kPage));
  std::filesystem::resize_file(disk_->File("NODE.DAT"), nodes.size());
  ASSERT_NO_FATAL_FAILURE(RunIntoTrap(
      {}, Keys().Choose("E").Address("1:1/205").Holds({"y", "n", "y", "n"}).Confirm("Y"), 0));
  ExpectFilesAfterTheTrap();
}

TEST_F(DiskFullTest, TheRouteFileStaysAsItWasAndFitsWithOnePageMore) {
  Put("NODE.DAT", NumberedNodes(300));
  // The new route file, made where there is room, tells how many pages it needs.
  TempDir roomy;
  WriteFile(roomy.path() / "TALWICK.CFG", kConfig);
  WriteFile(roomy.path() / "NODE.DAT", NumberedNodes(300));
  std::string new_route = MakeRouteFileIn(roomy.path());
  long pages = static_cast<long>(PagesFor(new_route.size()));
  ASSERT_GT(pages, 2);

  ASSERT_NO_FATAL_FAILURE(RunIntoTrap({}, Keys().Choose("M").Confirm("Y"), pages - 1));
  ExpectFilesAfterTheTrap();

  // With the one page more the same command writes it whole.
  ASSERT_NO_FATAL_FAILURE(disk_->LeaveFree(pages));
  session_ = StartIn(disk_->dir());
  session_->Type(Keys().Choose("M").Confirm("Y").Choose("Q").bytes());
  ExitResult result = session_->WaitExit(milliseconds(20000));
  EXPECT_EQ(result.code, 0) << result.Describe() << "\n" << session_->ScreenText();
  EXPECT_TRUE(ReadFile(disk_->File("ROUTE.FD")) == new_route)
      << "the route file is not the new one";
}

TEST_F(DiskFullTest, TheEditsBackupFailsAfterTheRecordWasRewritten) {
  Put("NODE.DAT", NumberedNodes(3, "NNNN"));
  // The rewrite in place needs no room; the backup needs two pages and finds one.
  ASSERT_NO_FATAL_FAILURE(RunIntoTrap(
      {}, Keys().Choose("E").Address("1:1/2").Holds({"y", "n", "y", "n"}).Confirm("Y").Another("N"),
      1));
  ExpectFilesAfterTheTrap({{"NODE.DAT", NodeBytes("1:1/1", "NNNN") + NodeBytes("1:1/2", "ynyn") +
                                            NodeBytes("1:1/3", "NNNN")}});
}

TEST_F(DiskFullTest, TheDropsBackupFailsAfterTheListWasRebuilt) {
  Put("NODE.DAT", NumberedNodes(3));
  // The rebuilt list takes the free page and gives the old one back; the backup
  // needs two.
  ASSERT_NO_FATAL_FAILURE(
      RunIntoTrap({}, Keys().Choose("D").Address("1:1/2").Confirm("Y").Confirm("Y"), 1));
  ExpectFilesAfterTheTrap({{"NODE.DAT", NodeBytes("1:1/1", "ynyn") + NodeBytes("1:1/3", "ynyn")}});
}

TEST_F(DiskFullTest, TheDropsRebuildLeavesTheListAsItWas) {
  Put("NODE.DAT", NumberedNodes(3));
  ASSERT_NO_FATAL_FAILURE(RunIntoTrap({}, Keys().Choose("D").Address("1:1/2").Confirm("Y"), 0));
  ExpectFilesAfterTheTrap();
}

// The trap's own log entry cannot be written: the message still shows, the program
// still ends on the space bar, and the log is as it was (or still missing).
TEST_F(DiskFullTest, TheLogThatCannotBeWrittenStaysAsItWas) {
  struct Case {
    const char* what;
    std::optional<std::string> log;
  };
  const Case cases[] = {
      {"no log yet", std::nullopt},
      {"a log with room for 10 bytes in its page", std::string(SmallDisk::kPage - 10, 'x')},
      {"a log that fills its page", std::string(SmallDisk::kPage, 'x')},
  };
  std::filesystem::remove(disk_->File("TALWICK.CFG"));  // the start fails at once
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    disk_->Unfill();
    std::filesystem::remove(disk_->File("error.txt"));
    if (c.log) Put("error.txt", *c.log);
    ASSERT_NO_FATAL_FAILURE(RunIntoTrap({}, "", 0));
    EXPECT_TRUE(SameFiles(before_, TakeSnapshot(disk_->dir())));
  }
}

// Each option that changes the list, on the disk left with 0 to 24 free pages: it is done
// whole (the new list, the day's backup and the new route file), or it says "nothing was
// changed" and every file, the backup included, is byte for byte as it was, no temporary
// file left; once there is room, the same option is done.
TEST_F(DiskFullTest, EveryOptionOnAFullDiskIsDoneWholeOrChangesNothing) {
  WriteFile(disk_->dir() / "import.txt", "1:1/2\tNNNN\n9:9/8\tyyyy\n");
  const std::vector<std::vector<std::string>> options = {{"--add", "9:9/9", "nnnn"},
                                                         {"--drop", "1:1/2"},
                                                         {"--edit", "1:1/3", "NYNY"},
                                                         {"--import", "import.txt"}};
  for (const std::vector<std::string>& args : options) {
    int failed = 0;
    for (long free_pages = 0; free_pages <= 24; ++free_pages) {
      SCOPED_TRACE(args[0] + " with " + std::to_string(free_pages) + " pages free");
      disk_->Unfill();
      Put("NODE.DAT", NumberedNodes(20));
      Put("ROUTE.FD", OldRouteFile());
      Put(BackupNameToday(), "last year's backup\r\n");
      FileSnapshot before = TakeSnapshot(disk_->dir());
      ASSERT_NO_FATAL_FAILURE(disk_->LeaveFree(free_pages));
      CommandRun run = RunTalwick(disk_->dir(), args);
      if (run.status != 0) {
        ++failed;
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.ends_with("; nothing was changed\n")) << run.err;
        EXPECT_TRUE(SameFiles(before, TakeSnapshot(disk_->dir())));
        disk_->Unfill();
        run = RunTalwick(disk_->dir(), args);
        EXPECT_EQ(run.status, 0) << run.err;
      }
      FileSnapshot after = TakeSnapshot(disk_->dir());
      EXPECT_NE(after["NODE.DAT"], before["NODE.DAT"]);
      EXPECT_EQ(after[BackupNameToday()], OldRouteFile());  // its lines end in no blank
      EXPECT_EQ(after.size(), before.size());               // nothing left beside them
    }
    EXPECT_GT(failed, 0) << "the disk never ran full";
  }
}

}  // namespace
}  // namespace talwick::testing
