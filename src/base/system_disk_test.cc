#include "base/system_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "base/file_change.h"
#include "base/lock_test_support.h"
#include "base/runtime_failure.h"
#include "base/scratch_dir_test_support.h"
#include "base/test_files_support.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

// The user the hostile links are planted as: no user of the machine (only root may give
// a link away).
constexpr uid_t kStranger = 54321;

// Whether a leftover name is one of the program's files, as the shell says for its own.
bool OwnName(std::string_view name) {
  for (std::string_view own : {"NODE.DAT", "ROUTE.FD", "RUNIT.BAT"}) {
    if (name.size() == own.size() &&
        std::equal(name.begin(), name.end(), own.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        })) {
      return true;
    }
  }
  return false;
}

// Runs `body` in a child process and gives its exit status; 99 for a failure thrown.
int InChild(const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) {
    int status = 99;
    try {
      status = body();
    } catch (...) {
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

class SystemDiskTest : public ScratchDirTest {
 protected:
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  // A symbolic link at `name` to `target`, owned by `owner` from the moment it has its name
  // (made aside, given away, then renamed into place).
  void PlantLink(const fs::path& target, const fs::path& name, uid_t owner) const {
    fs::path aside = dir_ / ".planting";
    fs::create_symlink(target, aside);
    ASSERT_EQ(::lchown(aside.c_str(), owner, owner), 0);
    fs::rename(aside, name);
  }
};

// Only the temporary and kept files of the program's own files go, and only regular files.
TEST_F(SystemDiskTest, LeftoversOfTheProgramsOwnFilesAloneAreRemoved) {
  const std::set<std::string> leftovers = {".NODE.DAT.Ab12Cd", ".ROUTE.FD.xyzXYZ",
                                           ".RUNIT.BAT.aaaaaa", ".node.dat.abcdef"};
  const std::set<std::string> kept = {
      "NODE.DAT",          "ROUTE.FD",          ".NODE.DAT.abcde",
      ".NODE.DAT.abcdefg", ".NODE.DAT.abc-ef",  "NODE.DAT.abcdef",
      ".OTHER.TXT.abcdef", ".error.txt.abcdef", ".NODE.DAT.",
  };
  for (const std::string& name : leftovers) WriteWholeFile(dir_ / name, "half written");
  for (const std::string& name : kept) WriteWholeFile(dir_ / name, "keep");
  fs::create_directory(dir_ / ".ROUTE.FD.dirdir");
  fs::create_symlink("NODE.DAT", dir_ / ".NODE.DAT.link00");

  WhileLocked run = RunWhileLocked(
      dir_, [&](const LockWaitNotice& notice) { disk_.RemoveLeftovers(OwnName, notice); });

  EXPECT_EQ(run.notices, (std::vector<bool>{true, false}));
  EXPECT_EQ(run.files_meanwhile.count(".NODE.DAT.Ab12Cd"), 1u);  // nothing went meanwhile
  std::set<std::string> expected = kept;
  expected.insert({".ROUTE.FD.dirdir", ".NODE.DAT.link00"});
  EXPECT_EQ(Names(), expected);
}

// Two processes making and removing one file at once, as two sessions' menu passes do
// with RUNIT.BAT: neither may fail because the other made it first.
TEST_F(SystemDiskTest, AppendAndRemoveRacingAnotherProcessNeverFail) {
  constexpr int kRounds = 3000;
  auto race = [&] {
    int failures = 0;
    for (int i = 0; i < kRounds; ++i) {
      try {
        disk_.Append("RUNIT.BAT", "");
        disk_.Remove("RUNIT.BAT");
      } catch (const RuntimeFailure&) {
        ++failures;
      }
    }
    return failures;
  };
  int other = InChild([&] { return race() == 0 ? 0 : 1; });
  EXPECT_EQ(race(), 0);
  EXPECT_EQ(other, 0) << "the other process failed";
}

// A link at one of the program's names, planted by somebody else, pointing out of the
// directory: nothing is read, written, made or removed through it, and the link stays.
// The user who ran the program through sudo is somebody else too.
TEST_F(SystemDiskTest, AnotherUsersLinkIsNeverFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  fs::create_directory(dir_ / "outside");
  const fs::path secret = dir_ / "outside" / "secret";
  const fs::path missing = dir_ / "outside" / "missing";
  WriteWholeFile(secret, "secret\n");
  ::chmod(secret.c_str(), 0600);
  ::setenv("SUDO_UID", "54321", 1);
  struct Operation {
    const char* what;
    std::function<void()> run;
  };
  const Operation operations[] = {
      {"open for reading", [&] { disk_.OpenForReading("ROUTE.FD"); }},
      {"read", [&] { disk_.ReadWhole("ROUTE.FD"); }},
      {"replace", [&] { disk_.Replace("ROUTE.FD", "route\r\n"); }},
      {"append", [&] { disk_.Append("ROUTE.FD", "log\r\n"); }},
      {"remove", [&] { disk_.Remove("ROUTE.FD"); }},
  };
  for (const fs::path& target : {secret, missing}) {
    for (const Operation& operation : operations) {
      SCOPED_TRACE(std::string(operation.what) + " through a link to " + target.string());
      fs::remove(dir_ / "ROUTE.FD");
      PlantLink(target, dir_ / "ROUTE.FD", kStranger);
      try {
        operation.run();
        ADD_FAILURE() << "the link was followed";
      } catch (const UntrustedLink& link) {
        EXPECT_EQ(link.file, (dir_ / "ROUTE.FD").string());
        EXPECT_EQ(link.owner, "uid 54321");
        EXPECT_NE(std::string(link.what()).find("`chown -h root` a link you mean"),
                  std::string::npos);
      }
      EXPECT_EQ(ReadWholeFile(secret), "secret\n");
      EXPECT_FALSE(fs::exists(missing));
      EXPECT_TRUE(fs::is_symlink(dir_ / "ROUTE.FD"));
      EXPECT_EQ(Names(), (std::set<std::string>{"ROUTE.FD", "outside"}));
    }
  }
  ::unsetenv("SUDO_UID");
}

// Root's own link is followed, also when the program runs as another user (a sysop whose
// directory root set up): the file it leads to is read, replaced beside it, the link stays.
TEST_F(SystemDiskTest, LinksOfRootAndOfTheUserAreFollowedAsAnyUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  fs::create_directory(dir_ / "mailer");
  fs::create_symlink("mailer/ROUTE.FD", dir_ / "ROUTE.FD");
  disk_.Replace("ROUTE.FD", "first\r\n");  // root's own link, to a missing file: made there
  EXPECT_EQ(ReadWholeFile(dir_ / "mailer" / "ROUTE.FD"), "first\r\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "ROUTE.FD"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "mailer"), {}), 1);  // no temporary

  // As the user 54321, whose files these are not: the directory searchable, the target
  // readable, root's link trusted, his own too, a third user's not.
  ::chmod(dir_.c_str(), 0755);
  ::chmod((dir_ / "mailer").c_str(), 0755);
  ::chmod((dir_ / "mailer" / "ROUTE.FD").c_str(), 0644);
  PlantLink("mailer/ROUTE.FD", dir_ / "OWN.FD", kStranger);
  PlantLink("mailer/ROUTE.FD", dir_ / "THIRD.FD", kStranger - 1);
  int status = InChild([&] {
    if (::seteuid(kStranger) != 0) return 2;
    if (disk_.ReadWhole("ROUTE.FD") != "first\r\n") return 3;
    if (disk_.ReadWhole("OWN.FD") != "first\r\n") return 4;
    try {
      disk_.ReadWhole("THIRD.FD");
      return 5;
    } catch (const UntrustedLink&) {
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
}

// Root's own link through a directory another user swapped for a link of his: the walk
// refuses the swapped directory, and nothing is made where it leads.
TEST_F(SystemDiskTest, ADirectorySwappedOnALinksWayIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  fs::create_directory(dir_ / "mailer");
  fs::create_directory(dir_ / "roots");
  fs::create_symlink("mailer/ROUTE.FD", dir_ / "ROUTE.FD");  // root's own
  disk_.Replace("ROUTE.FD", "first\r\n");
  fs::rename(dir_ / "mailer", dir_ / "mailer.old");
  PlantLink(dir_ / "roots", dir_ / "mailer", kStranger);
  EXPECT_THROW(disk_.Replace("ROUTE.FD", "second\r\n"), UntrustedLink);
  EXPECT_THROW(disk_.Append("ROUTE.FD", "more\r\n"), UntrustedLink);
  EXPECT_TRUE(fs::is_empty(dir_ / "roots"));
  // The program's directory itself, through another user's link: refused; through root's,
  // opened.
  EXPECT_THROW(SystemDisk(dir_ / "mailer"), UntrustedLink);
  fs::create_symlink("mailer.old", dir_ / "roots.link");
  SystemDisk through_root(dir_ / "roots.link");
  EXPECT_EQ(through_root.ReadWhole("ROUTE.FD"), "first\r\n");
}

// With hard links unprotected (or made by root, as here): a second name of an outside
// file at error.txt is never appended to, one at NODE.DAT or ROUTE.FD is replaced by a
// new file and the outside file stays as it was, a set-user-id one too.
TEST_F(SystemDiskTest, HardLinksToOutsideFilesAreNeverWrittenThrough) {
  fs::create_directory(dir_ / "outside");
  const fs::path log = dir_ / "outside" / "log", tool = dir_ / "outside" / "tool";
  WriteWholeFile(log, "outside log\n");
  WriteWholeFile(tool, "#!/bin/sh\n");
  ASSERT_EQ(::chmod(tool.c_str(), 04755), 0);
  fs::create_hard_link(log, dir_ / "error.txt");
  fs::create_hard_link(tool, dir_ / "ROUTE.FD");

  EXPECT_THROW(disk_.Append("error.txt", "entry\r\n"), RuntimeFailure);
  EXPECT_EQ(ReadWholeFile(log), "outside log\n");
  disk_.Replace("ROUTE.FD", "route\r\n");
  EXPECT_EQ(ReadWholeFile(tool), "#!/bin/sh\n");
  EXPECT_EQ(fs::status(tool).permissions(), static_cast<fs::perms>(04755));
  // The replacement keeps the read and write bits only: no set-id, sticky or execute bit.
  EXPECT_EQ(fs::status(dir_ / "ROUTE.FD").permissions(), static_cast<fs::perms>(0644));
  EXPECT_EQ(ReadWholeFile(dir_ / "ROUTE.FD"), "route\r\n");
}

// A new file takes 0666 less the umask; a replaced one the old one's read and write bits.
TEST_F(SystemDiskTest, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode) {
  struct Case {
    mode_t umask, made, old, replaced;
  };
  for (const Case& c :
       {Case{077, 0600, 0640, 0640}, Case{002, 0664, 0755, 0644}, Case{022, 0644, 06777, 0666}}) {
    SCOPED_TRACE("umask " + std::to_string(c.umask));
    mode_t before = ::umask(c.umask);
    SystemDisk disk(dir_);
    ::umask(before);
    fs::remove(dir_ / "ROUTE.FD");
    disk.Replace("ROUTE.FD", "new\r\n");
    disk.Append("error.txt", "entry\r\n");
    EXPECT_EQ(fs::status(dir_ / "ROUTE.FD").permissions(), static_cast<fs::perms>(c.made));
    EXPECT_EQ(fs::status(dir_ / "error.txt").permissions(), static_cast<fs::perms>(c.made));
    fs::remove(dir_ / "error.txt");
    ASSERT_EQ(::chmod((dir_ / "ROUTE.FD").c_str(), c.old), 0);
    disk.Replace("ROUTE.FD", "again\r\n");
    EXPECT_EQ(fs::status(dir_ / "ROUTE.FD").permissions(), static_cast<fs::perms>(c.replaced));
  }
}

// A node directory of the mailer's group, set-group-id (2775, as /srv/fido is set up):
// a new file is the group's, as every file made there.
TEST_F(SystemDiskTest, NewFilesInASetGroupIdDirectoryTakeItsGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the directory away";
  ASSERT_EQ(::chown(dir_.c_str(), 0, kStranger), 0);
  ASSERT_EQ(::chmod(dir_.c_str(), 02775), 0);
  disk_.Replace("ROUTE.FD", "new\r\n");
  disk_.Append("error.txt", "entry\r\n");
  struct stat info {};
  for (const char* name : {"ROUTE.FD", "error.txt"}) {
    ASSERT_EQ(::lstat((dir_ / name).c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, kStranger) << name;
  }
}

// The lock is a file of the program's own, 0600, there only while it is held: another
// user who may read the directory can neither open it nor hold up a change by locking the
// directory itself. A link at its name is no lock.
TEST_F(SystemDiskTest, NoOtherUserCanHoldTheLock) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
  ::chmod(dir_.c_str(), 0755);
  {
    DirLock lock = disk_.Lock({});
    struct stat info {};
    ASSERT_EQ(::lstat((dir_ / ".talwick.lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(InChild([&] {
                if (::seteuid(kStranger) != 0) return 2;
                int fd = ::open((dir_ / ".talwick.lock").c_str(), O_RDONLY);
                return fd < 0 && errno == EACCES ? 0 : 1;
              }),
              0);
    // A talwick of that user waits for the lock it may not open, and gives up when told to.
    EXPECT_EQ(InChild([&] {
                if (::seteuid(kStranger) != 0) return 2;
                disk_.SetLockWait(std::chrono::seconds(1));
                try {
                  disk_.Lock({});
                } catch (const RuntimeFailure& failure) {
                  return std::string(failure.what()).ends_with("gave up") ? 0 : 3;
                }
                return 1;
              }),
              0);
  }
  EXPECT_FALSE(fs::exists(dir_ / ".talwick.lock"));
  // With a NODE.DAT of a group, the lock is its group's too: 0660.
  WriteWholeFile(dir_ / "NODE.DAT", "");
  ASSERT_EQ(::chown((dir_ / "NODE.DAT").c_str(), 0, kStranger), 0);
  disk_.TakeOwnerFrom("NODE.DAT");
  {
    DirLock lock = disk_.Lock({});
    struct stat info {};
    ASSERT_EQ(::lstat((dir_ / ".talwick.lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0660u);
    EXPECT_EQ(info.st_gid, kStranger);
  }

  // The other user holds the directory itself locked, as the old lock was: no matter.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  if (holder == 0) {
    if (::seteuid(kStranger) != 0) ::_exit(2);
    int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(3);
    char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(4);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  std::vector<bool> notices;
  {
    DirLock lock = disk_.Lock([&](bool waiting) { notices.push_back(waiting); });
  }
  EXPECT_TRUE(notices.empty());
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);

  fs::create_symlink("elsewhere", dir_ / ".talwick.lock");
  EXPECT_THROW(disk_.Lock({}), RuntimeFailure);
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
}

// A wait for the lock that the disk bounds gives up once the time is over.
TEST_F(SystemDiskTest, ABoundedWaitForTheLockGivesUp) {
  SystemDisk holder(dir_);
  DirLock held = holder.Lock({});
  disk_.SetLockWait(std::chrono::seconds(1));
  std::vector<bool> notices;
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(disk_.Lock([&](bool waiting) { notices.push_back(waiting); }), RuntimeFailure);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(notices, std::vector<bool>{true});
}

// A chain of links that never ends gives up instead of hanging.
TEST_F(SystemDiskTest, ALoopOfLinksFailsInsteadOfHanging) {
  fs::create_symlink("error.txt", dir_ / "error.txt");
  EXPECT_THROW(disk_.Append("error.txt", "log"), RuntimeFailure);
  EXPECT_THROW(disk_.Replace("error.txt", "log"), RuntimeFailure);
}

// A rename of a change that fails puts the files placed before it back by renames, and
// leaves no temporary or kept file.
TEST_F(SystemDiskTest, AChangeThatCannotBePutInPlaceIsTakenBackByRenames) {
  WriteWholeFile(dir_ / "NODE.DAT", "old list");
  WriteWholeFile(dir_ / "ROUTE.FD", "old route");
  {
    FileChange change(disk_);
    change.Write("NODE.DAT", [](const ByteSink& write) { write("new list"); });
    change.Write("ROUTE.FD", [](const ByteSink& write) { write("new route"); });
    // The route file's temporary file goes before its rename.
    for (const std::string& name : Names()) {
      if (name.starts_with(".ROUTE.FD.")) fs::remove(dir_ / name);
    }
    EXPECT_THROW(change.Commit(), RuntimeFailure);
  }
  EXPECT_EQ(ReadWholeFile(dir_ / "NODE.DAT"), "old list");
  EXPECT_EQ(ReadWholeFile(dir_ / "ROUTE.FD"), "old route");
  EXPECT_EQ(Names(), (std::set<std::string>{"NODE.DAT", "ROUTE.FD"}));
}

}  // namespace
}  // namespace talwick
