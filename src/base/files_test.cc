#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/file_system_test_support.h"
#include "base/lock_test_support.h"
#include "base/runtime_failure.h"
#include "base/scratch_dir_test_support.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ScratchDirTest {
 protected:
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

// Only the temporary files of the program's own files go, and only regular files.
TEST_F(FilesTest, StartUpCleanupRemovesOnlyLeftoverTemporaryFiles) {
  const std::set<std::string> leftovers = {
      ".NODE.DAT.Ab12Cd", ".ROUTE.FD.xyzXYZ", ".TALWICK.CFG.000000", ".RUNIT.BAT.aaaaaa",
      ".0305.FD.Q1w2E3",  ".node.dat.abcdef", ".Route.Fd.ZZZZZZ",
  };
  const std::set<std::string> kept = {
      "NODE.DAT",          "ROUTE.FD",         "0305.FD",           ".NODE.DAT.abcde",
      ".NODE.DAT.abcdefg", ".NODE.DAT.abc-ef", "NODE.DAT.abcdef",   ".OTHER.TXT.abcdef",
      ".305.FD.abcdef",    ".03a5.FD.abcdef",  ".error.txt.abcdef", ".NODE.DAT.",
  };
  for (const std::string& name : leftovers) ReplaceFile(dir_ / name, "half written");
  for (const std::string& name : kept) ReplaceFile(dir_ / name, "keep");
  fs::create_directory(dir_ / ".ROUTE.FD.dirdir");
  fs::create_symlink("NODE.DAT", dir_ / ".NODE.DAT.link00");

  WhileLocked run = RunWhileLocked(
      dir_, [&](const LockWaitNotice& notice) { RemoveLeftoverTemporaryFiles(dir_, notice); });

  EXPECT_EQ(run.notices, (std::vector<bool>{true, false}));
  EXPECT_EQ(run.files_meanwhile.count(".NODE.DAT.Ab12Cd"), 1u);  // nothing went meanwhile
  std::set<std::string> expected = kept;
  expected.insert({".ROUTE.FD.dirdir", ".NODE.DAT.link00"});
  EXPECT_EQ(Names(), expected);
}

// Two processes making and removing one file at once, as two sessions' menu passes do
// with RUNIT.BAT: neither may fail because the other made it first.
TEST_F(FilesTest, AppendAndRemoveRacingAnotherProcessNeverFail) {
  const fs::path batch = dir_ / "RUNIT.BAT";
  constexpr int kRounds = 3000;
  auto race = [&] {
    int failures = 0;
    for (int i = 0; i < kRounds; ++i) {
      try {
        AppendToFile(batch, "");
        RemoveFile(batch);
      } catch (const RuntimeFailure&) {
        ++failures;
      }
    }
    return failures;
  };
  pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) ::_exit(race() == 0 ? 0 : 1);
  int here = race();
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  EXPECT_EQ(here, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process failed";
}

// Whichever call of a replacement the disk fails, the old file stands byte for byte
// (or, where only the directory's flush failed, the new one whole) and no temporary
// file is left; an append that finds the disk full leaves the file as it was.
TEST_F(FilesTest, AFailingDiskLeavesTheOldFileWholeAndNoTemporaryFile) {
  using Call = FailingFileSystem::Call;
  struct Case {
    const char* what;
    FailingFileSystem disk;
    std::string after;
  };
  const std::string old_bytes = "the old file\r\n", new_bytes(100000, 'n');
  const Case cases[] = {
      {"the disk full at once", FailingFileSystem(Call::kWrite), old_bytes},
      {"the disk full part way", FailingFileSystem(Call::kWrite, 1, true), old_bytes},
      {"the file's flush", FailingFileSystem(Call::kFlush, 1), old_bytes},
      {"the rename", FailingFileSystem(Call::kRename), old_bytes},
      {"the directory's flush", FailingFileSystem(Call::kFlush, 2), new_bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReplaceFile(dir_ / "ROUTE.FD", old_bytes);
    EXPECT_THROW(ReplaceFile(dir_ / "ROUTE.FD", new_bytes, c.disk), RuntimeFailure);
    EXPECT_TRUE(c.disk.failed());
    EXPECT_EQ(ReadWholeFile(dir_ / "ROUTE.FD"), c.after);
    EXPECT_EQ(Names(), (std::set<std::string>{"ROUTE.FD"}));
  }

  for (bool existed : {true, false}) {
    SCOPED_TRACE(existed ? "an append to the log" : "a new log");
    fs::remove(dir_ / "error.txt");
    if (existed) ReplaceFile(dir_ / "error.txt", old_bytes);
    FailingFileSystem full(Call::kWrite, 1, true);
    EXPECT_THROW(AppendToFile(dir_ / "error.txt", "an entry\r\n", full), RuntimeFailure);
    EXPECT_EQ(fs::exists(dir_ / "error.txt"), existed);
    if (existed) {
      EXPECT_EQ(ReadWholeFile(dir_ / "error.txt"), old_bytes);
    }
  }
}

}  // namespace
}  // namespace talwick
