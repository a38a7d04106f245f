// --add, --drop and --edit whose route file cannot be written: NODE.DAT stays byte for
// byte as it was, the status is 1, the message says nothing was changed, and the same
// command works once the cause is mended.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_run.h"
#include "e2e_support.h"
#include "fault_support.h"

namespace talwick::testing {
namespace {

const std::string kNodes = NodeBytes("1:234/5", "yyyy") + NodeBytes("1:234/6", "nnnn");

struct Change {
  std::vector<std::string> args;
  std::string nodes_after;  // NODE.DAT once the retry has worked
};

const Change kChanges[] = {
    {{"--add", "9:9/9", "NnNn"}, kNodes + NodeBytes("9:9/9", "NnNn")},
    {{"--drop", "1:234/5"}, NodeBytes("1:234/6", "nnnn")},
    {{"--edit", "1:234/6", "yNyN"}, NodeBytes("1:234/5", "yyyy") + NodeBytes("1:234/6", "yNyN")},
};

void ExpectNothingChanged(const CommandRun& run, const FileSnapshot& before, const fs::path& dir) {
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("talwick: ")) << run.err;
  EXPECT_TRUE(run.err.ends_with("; nothing was changed\n")) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir)));
}

// The route file's name taken by a directory: the node change is written, the route
// step fails after it, and the change is taken back.
TEST(FailedChangeTest, ARouteFileThatCannotBeReadUndoesTheNodeChange) {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.args.front());
    ScratchDir dir;
    WriteFile(dir.path() / "TALWICK.CFG", kConfig);
    WriteFile(dir.path() / "NODE.DAT", kNodes);
    fs::create_directory(dir.path() / "ROUTE.FD");
    FileSnapshot before = TakeSnapshot(dir.path());
    CommandRun run = RunTalwick(dir.path(), change.args);
    ExpectNothingChanged(run, before, dir.path());
    EXPECT_NE(run.err.find((dir.path() / "ROUTE.FD").string()), std::string::npos) << run.err;

    fs::remove(dir.path() / "ROUTE.FD");
    run = RunTalwick(dir.path(), change.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir.path() / "NODE.DAT"), change.nodes_after);
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "ROUTE.FD"));
  }
}

// Run as the test's user when that is not root; as root, a copy of the program that the
// user nobody may run, wherever the build lies, run as nobody: permissions bind then.
RunAs UserBoundByPermissions(const ScratchDir& home) {
  RunAs who;
  if (::geteuid() != 0) return who;
  fs::create_directory(home.path() / "bin");
  who.program = home.path() / "bin" / "talwick";
  fs::copy_file(TALWICK_BINARY, who.program);
  fs::permissions(home.path(), fs::perms(0755));
  fs::permissions(home.path() / "bin", fs::perms(0755));
  fs::permissions(who.program, fs::perms(0755));
  who.uid = who.gid = 65534;
  return who;
}

// A user who may change NODE.DAT but not create files in its directory (the route
// file and its backup are replaced through new files there).
TEST(FailedChangeTest, ADirectoryTheUserMayNotWriteChangesNothingAndARetryWorks) {
  ScratchDir home;
  RunAs who = UserBoundByPermissions(home);
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.args.front());
    fs::path dir = home.path() / ("fido" + change.args.front());
    fs::create_directory(dir);
    WriteFile(dir / "TALWICK.CFG", kConfig);
    WriteFile(dir / "NODE.DAT", kNodes);
    ASSERT_EQ(RunTalwick(dir, {"--make"}).status, 0);
    fs::permissions(dir / "NODE.DAT", fs::perms(0666));
    fs::permissions(dir / "ROUTE.FD", fs::perms(0666));
    fs::permissions(dir, fs::perms(0555));
    FileSnapshot before = TakeSnapshot(dir);
    ExpectNothingChanged(RunTalwickAs(who, dir, change.args), before, dir);

    fs::permissions(dir, fs::perms(0777));  // mended
    CommandRun run = RunTalwickAs(who, dir, change.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir / "NODE.DAT"), change.nodes_after);
    EXPECT_NE(ReadFile(dir / "ROUTE.FD"), before.at("ROUTE.FD"));
  }
}

// A directory the user may not read is named whole in the one line that says so.
TEST(FailedChangeTest, ADirectoryTheUserMayNotReadIsNamed) {
  ScratchDir home;
  RunAs who = UserBoundByPermissions(home);
  fs::path dir = home.path() / "closed";
  fs::create_directory(dir);
  // Searchable, so that the program may be started in it, but not readable.
  fs::permissions(dir, fs::perms(who.uid >= 0 ? 0711 : 0300));
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--list"}, {"--make"}, {"--drop", "1:2/3"}}) {
    SCOPED_TRACE(args.front());
    CommandRun run = RunTalwickAs(who, dir, args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "talwick: cannot read the directory " + dir.string() + ": Permission denied\n");
  }
  fs::permissions(dir, fs::perms(0755));
}

}  // namespace
}  // namespace talwick::testing
