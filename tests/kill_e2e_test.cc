// The program killed while it makes the route file of a full list (32,767 nodes): at
// whatever moment it dies, ROUTE.FD is the old file or the whole new one. A kill -9
// may leave the temporary file it was writing (.ROUTE.FD.XXXXXX); an interrupt or a
// terminate signal waits until the file is renamed, so it leaves none.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "fault_support.h"

namespace talwick::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFullList = 32767;
constexpr std::string_view kOldRoute = "; the route file of yesterday\r\n";
constexpr std::string_view kProcessing = "Processing The Info.....";
constexpr std::string_view kDone = "Done!.....";
constexpr milliseconds kLongWait{60000};

class KillTest : public ::testing::Test {
 protected:
  // The list, and once for all tests the new route file and how long making it takes.
  static void SetUpTestSuite() {
    nodes_ = new std::string(NumberedNodes(kFullList));
    ScratchDir reference;
    WriteFile(reference.path() / "TALWICK.CFG", kConfig);
    WriteFile(reference.path() / "NODE.DAT", *nodes_);
    std::unique_ptr<PtySession> s = StartIn(reference.path());
    s->Type("M\rY\r");
    ASSERT_TRUE(s->WaitForText(14, 25, kProcessing, kLongWait)) << s->ScreenText();
    auto start = Clock::now();
    ASSERT_TRUE(WaitForTemporaryFile(reference.path()));
    auto writing = Clock::now();
    ASSERT_TRUE(s->WaitForText(15, 25, kDone, kLongWait)) << s->ScreenText();
    window_ = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    write_window_ = std::chrono::duration_cast<milliseconds>(Clock::now() - writing);
    s->Type("Q\r");
    ASSERT_EQ(s->WaitExit(kLongWait).code, 0);
    new_route_ = new std::string(ReadFile(reference.path() / "ROUTE.FD"));
  }
  static void TearDownTestSuite() {
    delete nodes_;
    delete new_route_;
  }

  void SetUp() override {
    ASSERT_NE(new_route_, nullptr);
    WriteFile(dir_.path() / "TALWICK.CFG", kConfig);
    WriteFile(dir_.path() / "NODE.DAT", *nodes_);
  }

  // Starts a Make of the full list over the old route file and returns once it says
  // it is at work.
  std::unique_ptr<PtySession> StartMaking() {
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      if (entry.path().filename().string().rfind(".ROUTE.FD.", 0) == 0) {
        std::filesystem::remove(entry.path());
      }
    }
    WriteFile(dir_.path() / "ROUTE.FD", kOldRoute);
    before_ = TakeSnapshot(dir_.path());
    std::unique_ptr<PtySession> s = StartIn(dir_.path());
    s->Type("M\rY\r");
    EXPECT_TRUE(s->WaitForText(14, 25, kProcessing, kLongWait)) << s->ScreenText();
    return s;
  }

  // Whether the temporary file of the route file shows up; the building is done then
  // and the writing has begun.
  static bool WaitForTemporaryFile(const std::filesystem::path& dir) {
    auto deadline = Clock::now() + kLongWait;
    while (Clock::now() < deadline) {
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind(".ROUTE.FD.", 0) == 0) return true;
      }
      std::this_thread::sleep_for(milliseconds(1));
    }
    return false;
  }

  // Sleeps for a random part of the time the make takes (and a little past it). Most
  // of that time goes into building the text, so every other attempt waits for the
  // writing to begin and picks its moment in there.
  void WaitARandomMoment(int attempt) {
    milliseconds window = window_;
    if (attempt % 2 == 1) {
      window = write_window_;
      EXPECT_TRUE(WaitForTemporaryFile(dir_.path()));
    }
    std::uniform_int_distribution<long> delay(0, window.count() + window.count() / 8);
    std::this_thread::sleep_for(milliseconds(delay(random_)));
  }

  // ROUTE.FD old or new, whole; the other files as they were. Gives the names of the
  // temporary files left behind.
  std::vector<std::string> ExpectOldOrNewRouteFile(int& old_count, int& new_count) {
    FileSnapshot after = TakeSnapshot(dir_.path());
    std::vector<std::string> temporaries;
    for (auto it = after.begin(); it != after.end();) {
      if (it->first.rfind(".ROUTE.FD.", 0) == 0) {
        temporaries.push_back(it->first);
        it = after.erase(it);
      } else {
        ++it;
      }
    }
    const std::string& route = after["ROUTE.FD"];
    bool is_old = route == kOldRoute;
    bool is_new = route == *new_route_;
    EXPECT_TRUE(is_old || is_new) << "ROUTE.FD is neither: " << route.size()
                                  << " bytes, the new one " << new_route_->size();
    old_count += is_old;
    new_count += is_new;
    after["ROUTE.FD"] = before_["ROUTE.FD"];
    EXPECT_TRUE(SameFiles(before_, after));
    return temporaries;
  }

  static std::string* nodes_;
  static std::string* new_route_;
  static milliseconds window_;
  static milliseconds write_window_;
  ScratchDir dir_;
  FileSnapshot before_;
  std::random_device seed_source_;
  unsigned seed_ = seed_source_();
  std::mt19937 random_{seed_};
};

std::string* KillTest::nodes_ = nullptr;
std::string* KillTest::new_route_ = nullptr;
milliseconds KillTest::window_{0};
milliseconds KillTest::write_window_{0};

TEST_F(KillTest, KillNineAtAnyMomentLeavesTheOldOrTheWholeNewRouteFile) {
  SCOPED_TRACE("random seed " + std::to_string(seed_));
  int old_count = 0, new_count = 0, left_behind = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    std::unique_ptr<PtySession> s = StartMaking();
    WaitARandomMoment(attempt);
    ::kill(s->pid(), SIGKILL);
    ExitResult result = s->WaitExit();
    ASSERT_TRUE(result.ended);
    left_behind += static_cast<int>(ExpectOldOrNewRouteFile(old_count, new_count).size());
  }
  RecordProperty("old", old_count);
  RecordProperty("new", new_count);
  RecordProperty("temporary_files_left", left_behind);
  std::cout << "old " << old_count << ", new " << new_count << ", temporary files left "
            << left_behind << " (making takes " << window_.count() << " ms, writing "
            << write_window_.count() << " ms)\n";
}

TEST_F(KillTest, EndingSignalsWaitForTheRenameAndLeaveNoTemporaryFile) {
  SCOPED_TRACE("random seed " + std::to_string(seed_));
  int old_count = 0, new_count = 0;
  int attempt = 0;
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGTERM}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    std::unique_ptr<PtySession> s = StartMaking();
    WaitARandomMoment(attempt++);
    ::kill(s->pid(), sig);
    ExitResult result = s->WaitExit(kLongWait);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.code, 128 + sig) << result.Describe();
    ExpectTerminalRestored(*s);
    EXPECT_TRUE(ExpectOldOrNewRouteFile(old_count, new_count).empty());
  }
}

}  // namespace
}  // namespace talwick::testing
