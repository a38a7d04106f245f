// Files of any size take the same memory, and V is safe beside other talwicks at work
// in the same directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "command_run.h"
#include "fault_support.h"
#include "prompt_steps.h"

namespace talwick::testing {
namespace {

namespace fs = std::filesystem;

constexpr off_t k100GB = off_t{100} << 30;

void MakeSparse(const fs::path& path, std::string_view start) {
  WriteFile(path, start);
  ASSERT_EQ(::truncate(path.c_str(), k100GB), 0);
}

// A sparse configuration of 100 GB without three lines: a clear failure, at once, and
// the terminal given back; with its three lines at the start it simply loads. A
// NODE.DAT or ROUTE.FD of 100 GB is refused at once, naming its size; nothing is read,
// written or backed up.
TEST(SizesTest, HundredGigabyteFilesTakeNoMoreMemoryThanSmallOnes) {
  TempDir dir;
  MakeSparse(dir.path() / "TALWICK.CFG", "1:2/3\r\n");
  CommandRun run = RunTalwick(dir.path(), {"--make"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "talwick: " + (fs::canonical(dir.path()) / "TALWICK.CFG").string() +
                         ": its three lines are longer than 1 MiB\n");
  EXPECT_FALSE(fs::exists(dir.path() / "ROUTE.FD"));

  std::unique_ptr<PtySession> s = StartIn(dir.path());
  ASSERT_TRUE(WaitForTrap(*s)) << s->ScreenText();
  ASSERT_NO_FATAL_FAILURE(ExpectEndsOnSpace(*s));

  MakeSparse(dir.path() / "TALWICK.CFG", std::string(kConfig));
  MakeSparse(dir.path() / "NODE.DAT", NumberedNodes(3));
  const std::string too_large =
      " is 107374182400 bytes, more than talwick reads (64 MiB): not read";
  const std::string list = (fs::canonical(dir.path()) / "NODE.DAT").string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list"}, {"--drop", "1:1/1"}, {"--make"}}) {
    SCOPED_TRACE(args[0]);
    run = RunTalwick(dir.path(), args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.substr(0, 9 + list.size() + too_large.size()),
              "talwick: " + list + too_large);
    EXPECT_EQ(fs::file_size(dir.path() / "NODE.DAT"), uintmax_t(k100GB));
  }
  WriteFile(dir.path() / "NODE.DAT", NumberedNodes(3));
  MakeSparse(dir.path() / "ROUTE.FD", "old route\r\n");
  run = RunTalwick(dir.path(), {"--add", "9:9/9", "nnnn"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ROUTE.FD" + too_large), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(dir.path() / "NODE.DAT"), NumberedNodes(3));
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"NODE.DAT", "ROUTE.FD", "TALWICK.CFG", "error.txt"}));
}

#ifndef __SANITIZE_ADDRESS__
// Under ever tighter limits of memory (prlimit --as): the program loads and ends in the
// error trap with the terminal given back, or the option exits 1 with one line; never
// an uncaught allocation failure (an abort). Too tight for the program to load at all,
// the loader's own status 127; a little less tight, and the C++ runtime cannot make the
// exception object itself ("without an active exception"): nothing a program can catch.
// The sanitizers' runtime cannot run under such limits.
bool ExceptionNotMade(std::string_view said) {
  return said.find("terminate called without an active exception") != std::string_view::npos;
}

TEST(SizesTest, AnAllocationThatFailsEndsInTheTrapOrExit1) {
  TempDir dir;
  WriteFile(dir.path() / "TALWICK.CFG", kConfig);
  WriteFile(dir.path() / "NODE.DAT", NumberedNodes(32767));
  int out_of_memory = 0;
  for (int kib = 4096; kib <= 16384; kib += 512) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    std::string limit = "--as=" + std::to_string(kib << 10);
    CommandRun run = RunTalwickAs({.wrapper = {"/usr/bin/prlimit", limit}}, dir.path(), {"--make"});
    if (run.status == -1) {
      EXPECT_TRUE(ExceptionNotMade(run.err)) << run.err;
    } else if (run.status == 1) {
      EXPECT_EQ(run.err, "talwick: out of memory\n");
      ++out_of_memory;
    } else if (run.status != 127) {
      EXPECT_EQ(run.status, 0) << run.err;
    }
  }
  EXPECT_GT(out_of_memory, 0) << "no limit at which the make ran out of memory";

  int trapped = 0;
  for (int kib = 4096; kib <= 12288; kib += 512) {
    SCOPED_TRACE(std::to_string(kib) + " KiB, full screen");
    std::unique_ptr<PtySession> s = StartIn(
        dir.path(), {"--as=" + std::to_string(kib << 10), TALWICK_BINARY}, "/usr/bin/prlimit");
    s->Type("M\rY\rQ\r");
    bool trap = false;
    s->WaitUntil([&] {
      trap = s->CellText(9, 23, 20) == "There was a Error On";
      return trap || !s->Running();
    });
    if (trap) {
      ++trapped;
      ASSERT_NO_FATAL_FAILURE(ExpectEndsOnSpace(*s));
      continue;
    }
    ExitResult result = s->WaitExit();
    ASSERT_TRUE(result.ended);
    if (result.signal != 0) {
      EXPECT_TRUE(ExceptionNotMade(s->Output())) << s->ScreenText();
    }
    if (result.code == 0) ExpectTerminalRestored(*s);
  }
  EXPECT_GT(trapped, 0) << "no limit at which the program ran out of memory";
}
#endif

// V pressed again and again while another talwick makes the route file over and over
// and sessions keep starting (each start clears what killed sessions left behind): the
// batch file is written and removed under the directory's lock, so V never meets the
// trap.
TEST(RaceTest, ViewBesideMakesAndStartingSessionsNeverEndsInTheTrap) {
  TempDir dir, bin, log;
  WriteFile(dir.path() / "TALWICK.CFG", kConfig);
  WriteFile(dir.path() / "NODE.DAT", NumberedNodes(50));
  fs::path viewer = bin.path() / "VIEWIT.EXE";
  WriteFile(viewer, "#!/bin/sh\necho >> \"" + (log.path() / "views").string() + "\"\n");
  fs::permissions(viewer, fs::perms::owner_all);
  // Copied before the other threads fork: a child of theirs would hold the copy open for
  // writing, and it could not be run.
  fs::path program = TalwickWithoutItsViewer(bin.path() / "talwick");

  std::atomic<bool> done = false;
  std::thread makes([&] {
    while (!done) RunTalwick(dir.path(), {"--make"});
  });
  std::thread starts([&] {
    while (!done) {
      std::unique_ptr<PtySession> other = StartIn(dir.path());
      other->Type("Q\r");
      other->WaitExit();
    }
  });

  constexpr int kPresses = 200;
  PtyOptions options;
  options.program = program;
  options.dir = dir.path();
  options.env["PATH"] = bin.path().string() + ":/usr/bin:/bin";
  PtySession s(options);
  std::string keys;
  for (int i = 0; i < kPresses; ++i) keys += "V\r";
  s.Type(keys + "Q\r");
  bool trapped = false;
  s.WaitUntil(
      [&] {
        trapped = s.CellText(9, 23, 20) == "There was a Error On";
        return trapped || !s.Running();
      },
      milliseconds(30000));
  if (trapped) s.Type(" ");
  ExitResult result = s.WaitExit();
  done = true;
  makes.join();
  starts.join();

  EXPECT_FALSE(trapped) << s.ScreenText() << ReadFile(dir.path() / "error.txt");
  ASSERT_TRUE(result.ended) << s.ScreenText();
  EXPECT_EQ(result.code, 0);
  EXPECT_FALSE(fs::exists(dir.path() / "error.txt")) << ReadFile(dir.path() / "error.txt");
  EXPECT_EQ(ReadLines(log.path() / "views").size(), static_cast<size_t>(kPresses));
}

}  // namespace
}  // namespace talwick::testing
