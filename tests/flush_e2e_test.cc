// What reaches the disk first: a stored record before the route file built from it, and
// the directory right after every file replaced, so that after a power loss the route
// file never names a node the list has lost. A flush that fails goes to the error trap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/key_script_test_support.h"
#include "fault_support.h"

namespace talwick::testing {
namespace {

constexpr std::string_view kOldRoute = "; the route file of yesterday\r\n";
const std::string kAdd = Keys()
                             .Choose("A")
                             .Address("1:9/9")
                             .Confirm("Y")
                             .Holds({"y", "y", "y", "y"})
                             .Confirm("Y")
                             .Another("n")
                             .Choose("Q");
const std::string kEdit = Keys()
                              .Choose("E")
                              .Address("1:1/2")
                              .Holds({"y", "n", "y", "n"})
                              .Confirm("Y")
                              .Another("N")
                              .Choose("Q");

class FlushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_.path() / "TALWICK.CFG", kConfig);
    WriteFile(dir_.path() / "NODE.DAT", NumberedNodes(3));
    WriteFile(dir_.path() / "ROUTE.FD", kOldRoute);
  }

  // Runs talwick with the flushes and renames noted, the flush of `failing` made to fail.
  std::unique_ptr<PtySession> Start(const std::string& failing,
                                    std::vector<std::string> args = {}) {
    PtyOptions options;
    options.program = TALWICK_BINARY;
    options.args = std::move(args);
    options.dir = dir_.path();
    options.env["LD_PRELOAD"] = FLUSH_SHIM_LIBRARY;
    options.env["TALWICK_SHIM_LOG"] = (log_.path() / "calls").string();
    if (!failing.empty()) options.env["TALWICK_SHIM_FAIL_FSYNC"] = failing;
    // A sanitized build wants its runtime first; the shim comes before it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.env["ASAN_OPTIONS"] = std::string(asan != nullptr ? asan : "") +
                                  (asan != nullptr ? ":" : "") + "verify_asan_link_order=0";
    return std::make_unique<PtySession>(options);
  }

  std::vector<std::string> Calls() const { return ReadLines(log_.path() / "calls"); }

  TempDir dir_;
  TempDir log_;
};

TEST_F(FlushTest, AStoredRecordIsOnTheDiskBeforeTheRouteFileBuiltFromIt) {
  struct Change {
    const char* what;
    std::string keys;
  };
  for (const Change& change : {Change{"an add", kAdd}, Change{"an edit", kEdit}}) {
    SCOPED_TRACE(change.what);
    SetUp();
    std::filesystem::remove(log_.path() / "calls");
    std::unique_ptr<PtySession> s = Start("");
    s->Type(change.keys);
    ExitResult result = s->WaitExit(milliseconds(20000));
    ASSERT_TRUE(result.ended) << s->ScreenText();
    EXPECT_EQ(result.code, 0) << result.Describe() << "\n" << s->ScreenText();
    ASSERT_NE(ReadFile(dir_.path() / "ROUTE.FD"), kOldRoute);

    std::vector<std::string> calls = Calls();
    auto record = std::find(calls.begin(), calls.end(), "fsync NODE.DAT");
    auto route = std::find(calls.begin(), calls.end(), "rename ROUTE.FD");
    EXPECT_LT(record, route) << ::testing::PrintToString(calls);
    for (auto call = calls.begin(); call != calls.end(); ++call) {
      if (call->rfind("rename ", 0) != 0) continue;
      EXPECT_TRUE(call + 1 != calls.end() && call[1] == "fsync <directory>")
          << "no flush of the directory after " << *call << ": " << ::testing::PrintToString(calls);
    }
  }
}

// Each file the program makes anew is followed by a flush of its directory at once, so
// that the name is on the disk before the step says it is done: the set-up's files, the
// first route file, the day's backup, the error log.
TEST_F(FlushTest, EveryFileMadeIsFollowedByAFlushOfItsDirectory) {
  for (const char* name : {"TALWICK.CFG", "NODE.DAT", "ROUTE.FD"}) {
    std::filesystem::remove(dir_.path() / name);
  }
  struct Run {
    const char* what;
    std::vector<std::string> args;
    const char* keys;
    std::vector<std::string> made;
  };
  const Run runs[] = {
      {"the set-up, then M and an add",
       {"INSTALL"},
       "1:2/3\rNew Board\rNew Sysop\rY\r1:9/9\ry\rn\ry\rn\rY\rN\rM\rY\r"
       "A\r1:8/8\rY\ry\ry\ry\ry\rY\rn\rQ\r",
       {"rename NODE.DAT", "rename TALWICK.CFG", "rename ROUTE.FD", "rename " + BackupNameToday()}},
      {"the trap without a configuration", {}, " ", {"create error.txt"}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    std::filesystem::remove(dir_.path() / "TALWICK.CFG");
    std::filesystem::remove(log_.path() / "calls");
    std::unique_ptr<PtySession> s = Start("", run.args);
    s->Type(run.keys);
    ExitResult result = s->WaitExit(milliseconds(20000));
    ASSERT_TRUE(result.ended) << s->ScreenText();
    std::vector<std::string> calls = Calls();
    for (const std::string& made : run.made) {
      auto call = std::find(calls.begin(), calls.end(), made);
      ASSERT_NE(call, calls.end()) << made << ": " << ::testing::PrintToString(calls);
      EXPECT_TRUE(call + 1 != calls.end() && call[1] == "fsync <directory>")
          << "no flush of the directory after " << made << ": " << ::testing::PrintToString(calls);
    }
  }
}

TEST_F(FlushTest, AFlushThatFailsGoesToTheTrap) {
  struct Case {
    const char* what;
    std::string keys;
    std::string failing;
    bool route_kept;  // whether the trap comes before the route file is replaced
  };
  const Case cases[] = {
      {"the added record", kAdd, "NODE.DAT", true},
      {"the rewritten record", kEdit, "NODE.DAT", true},
      {"the new route file", Keys().Choose("M").Confirm("Y"), "ROUTE.FD", true},
      {"the directory after the new route file", Keys().Choose("M").Confirm("Y"), "<directory>",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::filesystem::remove(dir_.path() / "error.txt");
    std::unique_ptr<PtySession> s = Start(c.failing);
    s->Type(c.keys);
    ASSERT_TRUE(WaitForTrap(*s)) << s->ScreenText();
    ASSERT_NO_FATAL_FAILURE(ExpectEndsOnSpace(*s));
    EXPECT_TRUE(IsOneLogEntry(ReadFile(dir_.path() / "error.txt")));
    if (c.route_kept) {
      EXPECT_EQ(ReadFile(dir_.path() / "ROUTE.FD"), kOldRoute);
    }
  }
}

}  // namespace
}  // namespace talwick::testing
