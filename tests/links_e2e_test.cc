// Symbolic links at the program's names, planted by another user of a shared node
// directory and pointing out of it: no option and no dialog reads, writes, appends to or
// makes anything through them. The planter is no user of the machine: root plants each
// link and gives it to an unused user id (skipped without root).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "command_run.h"
#include "fault_support.h"
#include "prompt_steps.h"

namespace talwick::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kStranger = 54321;
constexpr std::string_view kSecret = "root's secret\n";
constexpr std::string_view kRoute = "; the route file of yesterday\r\n";

// Where each link goes: a file of root's outside the node directory, or a name there that
// nothing may create.
enum class Target { kSecret, kMissing };

// A node directory beside a directory of root's own, both in the test's directory.
class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  }

  fs::path Node() const { return dir_->path() / "node"; }
  fs::path Outside() const { return dir_->path() / "outside"; }

  // A fresh node directory with a configuration, three nodes and a route file, and a
  // link of the stranger's at `name`.
  void Fresh(const std::string& name, Target target) {
    dir_ = std::make_unique<ScratchDir>();
    fs::create_directory(Node());
    fs::create_directory(Outside());
    WriteFile(Outside() / "secret", kSecret);
    ::chmod((Outside() / "secret").c_str(), 0600);
    WriteFile(Node() / "TALWICK.CFG", kConfig);
    WriteFile(Node() / "NODE.DAT", NumberedNodes(3));
    WriteFile(Node() / "ROUTE.FD", kRoute);
    WriteFile(dir_->path() / "import.txt", "1:7/7\tyyyy\n");
    for (const char* same : {"TALWICK.CFG", "NODE.DAT", "ROUTE.FD"}) {
      if (SameName(name, same)) fs::remove(Node() / same);
    }
    fs::path to = Outside() / (target == Target::kSecret ? "secret" : "missing");
    fs::create_symlink(to, Node() / name);
    ASSERT_EQ(::lchown((Node() / name).c_str(), kStranger, kStranger), 0);
    before_ = TakeSnapshot(Outside());
  }

  static bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::toupper(x) == std::toupper(y);
           });
  }

  // The outside directory as it was, the secret's mode too, and the link still there.
  void ExpectNothingOutsideChanged(const std::string& name) {
    EXPECT_TRUE(SameFiles(before_, TakeSnapshot(Outside())));
    struct stat info {};
    ASSERT_EQ(::stat((Outside() / "secret").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_TRUE(fs::is_symlink(Node() / name)) << name << " is no longer the link";
  }

  std::unique_ptr<ScratchDir> dir_;
  FileSnapshot before_;
};

TEST_F(LinksTest, OptionsRefuseAnotherUsersLinkInOneLine) {
  const std::string backup = BackupNameToday();
  struct Option {
    std::vector<std::string> args;
    std::vector<std::string> names;  // the names it reads or writes
    const char* after = "";          // what a change adds once under way: it was undone whole
  };
  const std::vector<std::string> changing = {"TALWICK.CFG", "NODE.DAT", "ROUTE.FD", "route.fd",
                                             backup};
  const Option options[] = {
      {{"--list"}, {"NODE.DAT"}},
      {{"--make"}, {"TALWICK.CFG", "NODE.DAT", "ROUTE.FD", "route.fd"}},
      {{"--add", "1:9/9", "yyyy"}, changing, "; nothing was changed"},
      {{"--drop", "1:1/2"}, changing, "; nothing was changed"},
      {{"--edit", "1:1/2", "nnnn"}, changing, "; nothing was changed"},
      {{"--import", "../import.txt"},
       {"TALWICK.CFG", "NODE.DAT", "ROUTE.FD", "route.fd"},
       "; nothing was changed"},
      {{"--check"}, {"TALWICK.CFG", "NODE.DAT", "ROUTE.FD", "route.fd"}},
  };
  for (const Option& option : options) {
    for (const std::string& name : option.names) {
      for (Target target : {Target::kSecret, Target::kMissing}) {
        SCOPED_TRACE(option.args[0] + " with " + name +
                     (target == Target::kSecret ? " -> secret" : " -> missing"));
        ASSERT_NO_FATAL_FAILURE(Fresh(name, target));
        CommandRun run = RunTalwick(Node(), option.args);
        // A file --check cannot read is trouble, as it is to diff.
        EXPECT_EQ(run.status, option.args[0] == "--check" ? 2 : 1);
        EXPECT_EQ(run.out.find("secret"), std::string::npos) << run.out;
        // The options name the file with its whole path. The configuration is read before
        // any change begins.
        std::string after = name == "TALWICK.CFG" ? "" : option.after;
        EXPECT_EQ(run.err, "talwick: " + (fs::canonical(Node()) / name).string() +
                               ": a symbolic link of uid 54321, not followed (only links of "
                               "talwick's user or root are; `chown -h root` a link you mean)" +
                               after + "\n");
        ExpectNothingOutsideChanged(name);
      }
    }
  }
}

TEST_F(LinksTest, EveryDialogEndsInTheTrapNamingTheLinkAndItsOwner) {
  const std::string backup = BackupNameToday();
  struct Path {
    const char* what;
    std::vector<std::string> args;
    const char* keys;
    std::vector<std::string> names;
  };
  const std::vector<std::string> changing = {"NODE.DAT", "ROUTE.FD", backup};
  const Path paths[] = {
      {"start-up", {}, "", {"TALWICK.CFG", "RUNIT.BAT", "runit.bat"}},
      {"set-up",
       {"INSTALL"},
       "1:2/3\rNew Board\rSam\rY\r1:5/5\ry\ry\ry\ry\rY\rq\r",
       {"TALWICK.CFG", "NODE.DAT"}},
      {"make", {}, "M\rY\r", {"NODE.DAT", "ROUTE.FD", "route.fd"}},
      {"add", {}, "A\r1:9/9\rY\ry\ry\ry\ry\rY\rn\r", changing},
      {"drop", {}, "D\r1:1/2\rY\rY\rY\r", changing},
      {"edit", {}, "E\r1:1/2\ry\rn\ry\rn\rY\rN\r", changing},
  };
  for (const Path& path : paths) {
    for (const std::string& name : path.names) {
      for (Target target : {Target::kSecret, Target::kMissing}) {
        SCOPED_TRACE(std::string(path.what) + " with " + name +
                     (target == Target::kSecret ? " -> secret" : " -> missing"));
        ASSERT_NO_FATAL_FAILURE(Fresh(name, target));
        std::unique_ptr<PtySession> s = StartIn(Node(), path.args);
        s->Type(path.keys);
        ASSERT_TRUE(WaitForTrap(*s)) << s->ScreenText();
        EXPECT_EQ(s->CellText(12, 23, 19 + 2 + name.size()), "Link not followed: ./" + name);
        EXPECT_EQ(s->CellText(13, 23, 18), "owned by uid 54321");
        ASSERT_NO_FATAL_FAILURE(ExpectEndsOnSpace(*s));
        EXPECT_TRUE(IsOneLogEntry(ReadFile(Node() / "error.txt")));
        ExpectNothingOutsideChanged(name);
      }
    }
  }
}

// V: a link planted at RUNIT.BAT while the menu waits ends in the trap when V writes the
// batch file; a link at ROUTE.FD is not followed by the supplied viewer either.
TEST_F(LinksTest, ViewFollowsNoLinkOfAnotherUser) {
  {
    SCOPED_TRACE("RUNIT.BAT");
    ASSERT_NO_FATAL_FAILURE(Fresh("RUNIT.BAT", Target::kMissing));
    fs::remove(Node() / "RUNIT.BAT");
    std::unique_ptr<PtySession> s = StartIn(Node());
    ASSERT_TRUE(s->WaitUntil([&] { return MenuShown(*s); })) << s->ScreenText();
    fs::create_symlink(Outside() / "missing", Node() / "RUNIT.BAT");
    ASSERT_EQ(::lchown((Node() / "RUNIT.BAT").c_str(), kStranger, kStranger), 0);
    s->Type("V\r");
    ASSERT_TRUE(WaitForTrap(*s)) << s->ScreenText();
    EXPECT_EQ(s->CellText(12, 23, 30), "Link not followed: ./RUNIT.BAT");
    ASSERT_NO_FATAL_FAILURE(ExpectEndsOnSpace(*s));
    ExpectNothingOutsideChanged("RUNIT.BAT");
  }
  {
    SCOPED_TRACE("ROUTE.FD");
    ASSERT_NO_FATAL_FAILURE(Fresh("ROUTE.FD", Target::kSecret));
    std::unique_ptr<PtySession> s = StartIn(Node());
    ASSERT_TRUE(s->WaitUntil([&] { return MenuShown(*s); })) << s->ScreenText();
    s->Type("V\r");
    ASSERT_TRUE(s->WaitUntil([&] {
      return s->ScreenText().find(
                 "Cannot read ROUTE.FD: a symbolic link of uid 54321, not "
                 "followed.") != std::string::npos;
    })) << s->ScreenText();
    EXPECT_EQ(s->ScreenText().find("secret"), std::string::npos);
    ExpectNothingOutsideChanged("ROUTE.FD");
  }
}

// The log itself a stranger's link, dangling or not: the trap shows its message at once,
// names the link, writes nothing and ends on the space bar.
TEST_F(LinksTest, ALinkAtTheLogStillShowsTheTrapAndWritesNothing) {
  for (Target target : {Target::kSecret, Target::kMissing}) {
    SCOPED_TRACE(target == Target::kSecret ? "-> secret" : "-> missing");
    ASSERT_NO_FATAL_FAILURE(Fresh("error.txt", target));
    fs::remove(Node() / "TALWICK.CFG");  // the start ends in the trap
    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<PtySession> s = StartIn(Node());
    ASSERT_TRUE(WaitForTrap(*s, milliseconds(2000))) << s->ScreenText();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(s->CellText(12, 23, 30), "Link not followed: ./error.txt");
    ASSERT_NO_FATAL_FAILURE(ExpectEndsOnSpace(*s));
    ExpectNothingOutsideChanged("error.txt");
  }
}

// The sysop's own link, into the mailer's directory say, keeps working: the file it
// points to is replaced and the link stays.
TEST_F(LinksTest, TheSysopsOwnLinkIsFollowed) {
  ASSERT_NO_FATAL_FAILURE(Fresh("ROUTE.FD", Target::kMissing));
  fs::remove(Node() / "ROUTE.FD");
  fs::create_directory(dir_->path() / "mailer");
  fs::create_symlink("../mailer/ROUTE.FD", Node() / "ROUTE.FD");  // root's own
  ASSERT_EQ(RunTalwick(Node(), {"--make"}).status, 0);
  ASSERT_EQ(RunTalwick(Node(), {"--add", "1:9/9", "yyyy"}).status, 0);
  EXPECT_TRUE(fs::is_symlink(Node() / "ROUTE.FD"));
  std::string route = ReadFile(dir_->path() / "mailer" / "ROUTE.FD");
  EXPECT_NE(route.find("1:9/9"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_->path() / "mailer"), {}), 1);

  // The same link given to another user: not followed, not even for the user who ran
  // talwick through sudo (sudo may allow him talwick alone).
  ASSERT_EQ(::lchown((Node() / "ROUTE.FD").c_str(), kStranger, kStranger), 0);
  const std::string route_before = ReadFile(dir_->path() / "mailer" / "ROUTE.FD");
  EXPECT_EQ(RunTalwick(Node(), {"--make"}).status, 1);
  CommandRun sudo = RunTalwick(Node(), {"--add", "1:8/8", "nnnn"},
                               {"LANG=C.UTF-8", "SUDO_UID=54321", "SUDO_USER=stranger"});
  EXPECT_EQ(sudo.status, 1);
  EXPECT_NE(sudo.err.find("`chown -h root` a link you mean"), std::string::npos) << sudo.err;
  EXPECT_EQ(ReadFile(dir_->path() / "mailer" / "ROUTE.FD"), route_before);
}

}  // namespace
}  // namespace talwick::testing
