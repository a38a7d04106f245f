// The program's directory, opened once at the start: a directory swapped for another
// user's link while the options run never leads a write elsewhere, and a run that only
// reads leaves the directory as it found it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "command_run.h"
#include "fault_support.h"

namespace talwick::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kStranger = 54321;

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Whoever owns the directory's parent swaps the directory for a link of his to a
// directory of root's, and back, as fast as he can, while root runs options 300 times:
// each run works in the node directory or refuses the link; not one file appears in
// root's directory.
TEST(DirectoryTest, ASwapOfTheDirectoryDuringTheRunsNeverLeadsAWriteElsewhere) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  TempDir dir;
  const fs::path node = dir.path() / "parent" / "fido", roots = dir.path() / "roots";
  fs::create_directories(node);
  fs::create_directory(roots);
  WriteFile(node / "TALWICK.CFG", kConfig);
  WriteFile(node / "NODE.DAT", NumberedNodes(3));
  WriteFile(roots / "TALWICK.CFG", kConfig);
  // The other side of the swap: the stranger's link, his from the moment it has its name.
  const fs::path link = dir.path() / "parent" / "swap";
  fs::create_symlink(roots, link);
  ASSERT_EQ(::lchown(link.c_str(), kStranger, kStranger), 0);
  const std::set<std::string> roots_before = Names(roots);

  std::atomic<bool> done = false;
  std::thread swapper([&] {
    while (!done) ::renameat2(AT_FDCWD, node.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
  });
  int worked = 0, refused = 0;
  for (int run = 0; run < 300; ++run) {
    std::vector<std::string> args = {"-C", node.string()};
    if (run % 2 == 0) {
      args.insert(args.end(), {"--add", "1:9/" + std::to_string(run), "nnnn"});
    } else {
      args.push_back("--make");
    }
    CommandRun result = RunTalwick(dir.path(), args);
    if (result.status == 0) {
      ++worked;
    } else {
      ++refused;
      EXPECT_NE(result.err.find("a symbolic link of uid 54321, not followed"), std::string::npos)
          << result.err;
    }
  }
  done = true;
  swapper.join();
  EXPECT_EQ(Names(roots), roots_before);
  EXPECT_GT(worked, 0);
  EXPECT_GT(refused, 0);
}

// A run that only reads makes no file: --list, --check and a --make in a directory with
// only its configuration leave no NODE.DAT behind (the make writes its ROUTE.FD alone).
TEST(DirectoryTest, ReadsMakeNoFile) {
  TempDir dir;
  WriteFile(dir.path() / "TALWICK.CFG", kConfig);
  EXPECT_EQ(RunTalwick(dir.path(), {"--list"}).status, 0);
  RunTalwick(dir.path(), {"--check"});
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"TALWICK.CFG"});
  EXPECT_EQ(RunTalwick(dir.path(), {"--make"}).status, 0);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"ROUTE.FD", "TALWICK.CFG"}));
}

}  // namespace
}  // namespace talwick::testing
