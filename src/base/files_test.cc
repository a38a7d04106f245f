#include "base/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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

// The user the hostile links are planted as: no user of the machine (only root may give
// a link away).
constexpr uid_t kStranger = 54321;

// A link at one of the program's names, planted by somebody else, pointing out of the
// directory: nothing is read, written, made or removed through it, and the link stays.
TEST_F(FilesTest, AnotherUsersLinkIsNeverFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  fs::create_directory(dir_ / "outside");
  const fs::path secret = dir_ / "outside" / "secret";
  const fs::path missing = dir_ / "outside" / "missing";
  ReplaceFile(secret, "secret\n");
  ::chmod(secret.c_str(), 0600);
  const fs::path name = dir_ / "ROUTE.FD";
  struct Operation {
    const char* what;
    std::function<void()> run;
  };
  const Operation operations[] = {
      {"open for reading", [&] { OpenRegularFile(name, O_RDONLY); }},
      {"open, created when missing", [&] { OpenRegularFile(name, O_RDWR | O_CREAT); }},
      {"read", [&] { ReadFileInPieces(name, [](std::string_view) {}); }},
      {"replace", [&] { ReplaceFile(name, "route\r\n"); }},
      {"append", [&] { AppendToFile(name, "log\r\n"); }},
      {"remove", [&] { RemoveFile(name); }},
  };
  for (const fs::path& target : {secret, missing}) {
    for (const Operation& operation : operations) {
      SCOPED_TRACE(std::string(operation.what) + " through a link to " + target.string());
      fs::remove(name);
      fs::create_symlink(target, name);
      ASSERT_EQ(::lchown(name.c_str(), kStranger, kStranger), 0);
      try {
        operation.run();
        ADD_FAILURE() << "the link was followed";
      } catch (const UntrustedLink& link) {
        EXPECT_EQ(link.file, name.string());
        EXPECT_EQ(link.owner, "uid 54321");
      }
      EXPECT_EQ(ReadWholeFile(secret), "secret\n");
      EXPECT_FALSE(fs::exists(missing));
      EXPECT_TRUE(fs::is_symlink(name));
      EXPECT_EQ(Names(), (std::set<std::string>{"ROUTE.FD", "outside"}));
    }
  }
}

// Links of the program's own user, of root and of the user who ran it through sudo are
// followed: a replacement lands on the target beside it and the link stays.
TEST_F(FilesTest, TrustedLinksAreFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  fs::create_directory(dir_ / "mailer");
  const fs::path name = dir_ / "ROUTE.FD";
  const fs::path target = dir_ / "mailer" / "ROUTE.FD";
  fs::create_symlink("mailer/ROUTE.FD", name);
  ReplaceFile(name, "first\r\n");  // root's own link, to a missing file: made there
  EXPECT_EQ(ReadWholeFile(target), "first\r\n");

  ASSERT_EQ(::lchown(name.c_str(), kStranger, kStranger), 0);
  ::setenv("SUDO_UID", "54321", 1);
  ReplaceFile(name, "second\r\n");
  AppendToFile(name, "more\r\n");
  ::unsetenv("SUDO_UID");
  EXPECT_TRUE(fs::is_symlink(name));
  EXPECT_EQ(ReadWholeFile(target), "second\r\nmore\r\n");
  EXPECT_EQ(fs::directory_iterator(dir_ / "mailer")->path(), target);  // no temporary left
  EXPECT_THROW(ReadWholeFile(name), UntrustedLink);                    // no longer the sudo user's
}

// A chain of links that never ends, or a link that is changed all the time, gives up.
TEST_F(FilesTest, ALoopOfLinksFailsInsteadOfHanging) {
  fs::create_symlink("error.txt", dir_ / "error.txt");
  EXPECT_THROW(AppendToFile(dir_ / "error.txt", "log"), RuntimeFailure);
  EXPECT_THROW(ReplaceFile(dir_ / "error.txt", "log"), RuntimeFailure);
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
