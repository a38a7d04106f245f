// The menu's V on a real terminal: RUNIT.BAT and the viewer command, a viewer that is
// missing, and the supplied viewer showing the route file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "e2e_support.h"
#include "prompt_steps.h"

namespace talwick::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBatch = "@ECHO OFF\r\nCLS\r\nVIEWIT.EXE #$*\r\nCLS\r\n";

// Stands in for the viewer: keeps its arguments and a copy of RUNIT.BAT as it finds them
// while it runs, says which call it is, and waits for Enter.
constexpr std::string_view kFakeViewer = R"(#!/bin/sh
log="$VIEWER_LOG"
n=$(( $(cat "$log/count" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$log/count"
echo "$#" > "$log/args.$n"
for arg in "$@"; do echo "$arg" >> "$log/args.$n"; done
cp RUNIT.BAT "$log/runit.$n"
echo "FAKE VIEWER $n"
read answer
)";

bool ScreenHas(const PtySession& s, std::string_view text) {
  return s.ScreenText().find(text) != std::string::npos;
}

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(dir_.path() / "TALWICK.CFG", kConfig); }

  // talwick from `program` in the test's directory, with only `path` to search.
  PtySession& Start(const fs::path& program, const fs::path& path) {
    PtyOptions options;
    options.program = program;
    options.dir = dir_.path();
    options.env["PATH"] = path.string();
    options.env["VIEWER_LOG"] = log_.path().string();
    session_ = std::make_unique<PtySession>(options);
    return *session_;
  }

  // The menu drawn afresh over whatever was shown, and talwick in raw mode again.
  ::testing::AssertionResult BackAtTheMenu(std::string_view gone) {
    PtySession& s = *session_;
    if (!s.WaitUntil([&] { return MenuShown(s) && !ScreenHas(s, gone); })) {
      return ::testing::AssertionFailure() << "no fresh menu\n" << s.ScreenText();
    }
    if (s.Modes().c_lflag & ICANON) return ::testing::AssertionFailure() << "not raw again";
    if (fs::exists(dir_.path() / "RUNIT.BAT")) {
      return ::testing::AssertionFailure() << "RUNIT.BAT left";
    }
    return ::testing::AssertionSuccess();
  }

  void ExpectQuitWithNothingLogged() {
    PtySession& s = *session_;
    s.Type("q\r");
    ExitResult result = s.WaitExit();
    EXPECT_EQ(result.code, 0) << result.Describe() << "\n" << s.ScreenText();
    EXPECT_FALSE(fs::exists(dir_.path() / "error.txt"));
    EXPECT_FALSE(fs::exists(dir_.path() / "RUNIT.BAT"));
  }

  ScratchDir dir_;
  ScratchDir bin_;
  ScratchDir log_;
  std::unique_ptr<PtySession> session_;
};

// A talwick without a viewer of its own runs the one on the PATH.
TEST_F(ViewTest, ViewerOnThePathGetsTheBatchFileAndOneArgument) {
  fs::path viewer = bin_.path() / "VIEWIT.EXE";
  WriteFile(viewer, kFakeViewer);
  fs::permissions(viewer, fs::perms::owner_all);
  fs::path program = TalwickWithoutItsViewer(log_.path() / "program");
  PtySession& s = Start(program, bin_.path().string() + ":/usr/bin:/bin");

  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    ASSERT_TRUE(Choose(s, "v"));
    std::string said = "FAKE VIEWER " + std::to_string(call);
    ASSERT_TRUE(s.WaitUntil([&] { return ScreenHas(s, said); })) << s.ScreenText();
    // The viewer runs on the shell's screen (the menu stands on the one kept apart), the
    // terminal in its normal mode.
    EXPECT_FALSE(s.AltScreen());
    EXPECT_TRUE(s.Modes().c_lflag & ICANON);
    EXPECT_TRUE(s.Modes().c_lflag & ECHO);
    EXPECT_TRUE(s.CursorVisible());
    EXPECT_EQ(ReadFile(dir_.path() / "RUNIT.BAT"), kBatch);
    EXPECT_EQ(ReadFile(log_.path() / ("runit." + std::to_string(call))), kBatch);
    EXPECT_EQ(ReadFile(log_.path() / ("args." + std::to_string(call))), "1\n#$*\n");

    s.Type("\r");  // the viewer ends
    ASSERT_TRUE(BackAtTheMenu(said));
  }
  EXPECT_EQ(ReadFile(log_.path() / "count"), "2\n");
  ExpectQuitWithNothingLogged();
}

// A talwick with no viewer beside it and none on the PATH: the shell says so, and its
// words stay on the screen until the space bar brings the menu back.
TEST_F(ViewTest, MissingViewerIsShownUntilTheSpaceBar) {
  fs::path program = TalwickWithoutItsViewer(bin_.path());
  ASSERT_FALSE(fs::exists(bin_.path() / "VIEWIT.EXE"));
  PtySession& s = Start(program, bin_.path());

  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    ASSERT_TRUE(Choose(s, "v"));
    ASSERT_TRUE(s.WaitUntil([&] {
      return ScreenHas(s, "VIEWIT.EXE: not found") && ScreenHas(s, "Hit Space Bar to Continue....");
    })) << s.ScreenText();
    s.Type("x\r");
    ASSERT_TRUE(s.WaitForQuiet(milliseconds(200)));
    EXPECT_TRUE(ScreenHas(s, "VIEWIT.EXE: not found")) << s.ScreenText();
    s.Type(" ");
    ASSERT_TRUE(BackAtTheMenu("not found"));
    EXPECT_TRUE(s.Running());
  }
  ExpectQuitWithNothingLogged();
}

// A VIEWIT.EXE put into the node directory (or a directory in it) by somebody else is
// never run, whatever relative or empty entries the PATH has: only absolute ones are
// searched.
TEST_F(ViewTest, RelativePathEntriesNeverRunAProgramOfTheNodeDirectory) {
  fs::path program = TalwickWithoutItsViewer(bin_.path());
  fs::create_directory(dir_.path() / "bin");
  const std::string planted = "#!/bin/sh\necho ran >> \"" + (log_.path() / "ran").string() + "\"\n";
  for (const fs::path& viewer : {dir_.path() / "VIEWIT.EXE", dir_.path() / "bin" / "VIEWIT.EXE"}) {
    WriteFile(viewer, planted);
    fs::permissions(viewer, fs::perms::all);
  }
  for (const char* path : {".:/usr/bin:/bin", "/usr/bin:/bin:", ":/usr/bin:/bin", "bin:/bin"}) {
    SCOPED_TRACE(path);
    PtySession& s = Start(program, path);
    ASSERT_TRUE(Choose(s, "v"));
    ASSERT_TRUE(s.WaitUntil([&] {
      return ScreenHas(s, "VIEWIT.EXE: not found") && ScreenHas(s, "Hit Space Bar to Continue....");
    })) << s.ScreenText();
    s.Type(" ");
    ASSERT_TRUE(BackAtTheMenu("not found"));
    ExpectQuitWithNothingLogged();
    EXPECT_FALSE(fs::exists(log_.path() / "ran"));
  }
}

// As installed: the supplied viewer beside talwick shows the route file, and q brings the
// menu back. A VIEWIT.EXE that somebody put into a directory anybody may write to, last
// on the PATH, is never run.
TEST_F(ViewTest, SuppliedViewerShowsTheRouteFile) {
  WriteFile(dir_.path() / "ROUTE.FD",
            ReadFile(fs::path(TALWICK_SOURCE_DIR) / "src/route/testdata/worked_example.fd"));
  ASSERT_TRUE(fs::exists(fs::path(TALWICK_BINARY).parent_path() / "VIEWIT.EXE"));
  fs::path open_dir = log_.path() / "open";
  fs::create_directory(open_dir);
  fs::permissions(open_dir, fs::perms::all);
  fs::path planted = open_dir / "VIEWIT.EXE";
  WriteFile(planted, "#!/bin/sh\necho ran >> \"" + (log_.path() / "ran").string() + "\"\n");
  fs::permissions(planted, fs::perms::all);
  PtySession& s = Start(TALWICK_BINARY, bin_.path().string() + ":" + open_dir.string());

  ASSERT_TRUE(Choose(s, "v"));
  ASSERT_TRUE(s.WaitForText(25, 1, "ROUTE.FD  line 1 of 174")) << s.ScreenText();
  auto line = [&](int row) {
    std::string text = s.RowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(line(1), ";" + std::string(76, '-'));
  EXPECT_EQ(line(2), ";-------------------------=ROUTE.FD for 1:234/567=-------------------------");
  EXPECT_EQ(line(3),
            ";-----------------------------=The Example Board=----------------------------");
  EXPECT_EQ(line(10), "Schedule @");
  EXPECT_EQ(line(24), ";                    -----= Normal Daily Event =-----");  // the last shown

  s.Type("q");
  ASSERT_TRUE(BackAtTheMenu("ROUTE.FD  line ")) << s.ScreenText();
  EXPECT_EQ(s.CellText(1, 3, 4), "░▒▓█");  // the menu's own first row, drawn again
  EXPECT_EQ(s.CellText(25, 1, 8), "        ");
  ExpectQuitWithNothingLogged();
  EXPECT_FALSE(fs::exists(log_.path() / "ran"));
}

// The process whose parent is `parent`, from /proc; 0 when there is none.
pid_t ChildOf(pid_t parent) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    size_t end = line.rfind(')');
    if (end == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    std::istringstream(line.substr(end + 1)) >> state >> ppid;
    if (ppid == parent) return static_cast<pid_t>(std::stoi(name));
  }
  return 0;
}

// A viewer killed while its lines scroll in a region of their own cannot put the region
// back: talwick does, with the pen, as it takes the terminal back, and the menu comes
// back whole.
TEST_F(ViewTest, AKilledViewerLeavesNoScrollRegionBehind) {
  WriteFile(dir_.path() / "ROUTE.FD",
            ReadFile(fs::path(TALWICK_SOURCE_DIR) / "src/route/testdata/worked_example.fd"));
  // The killed viewer leaves no core dump anywhere: the programs started inherit the limit.
  rlimit core{};
  ::getrlimit(RLIMIT_CORE, &core);
  rlimit no_core{0, core.rlim_max};
  ::setrlimit(RLIMIT_CORE, &no_core);
  for (int sig : {SIGKILL, SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(sig);
    PtySession& s = Start(TALWICK_BINARY, bin_.path());
    ASSERT_TRUE(Choose(s, "v"));
    ASSERT_TRUE(s.WaitForText(25, 1, "ROUTE.FD  line 1 of 174")) << s.ScreenText();
    ASSERT_NE(s.Output().find("\x1b[1;24r"), std::string::npos) << "the viewer set its region";
    pid_t viewer = ChildOf(s.pid());
    ASSERT_GT(viewer, 0);
    size_t before = s.Output().size();
    ASSERT_EQ(::kill(viewer, sig), 0);
    ASSERT_TRUE(BackAtTheMenu("ROUTE.FD  line ")) << s.ScreenText();
    std::string after = s.Output().substr(before);
    size_t reset = after.find(
        "\x1b"
        "7\x1b[r\x1b"
        "8\x1b[0m");
    EXPECT_NE(reset, std::string::npos) << "region and pen reset";
    EXPECT_LT(reset, after.find("\x1b[2J")) << "before the menu is drawn";
    EXPECT_EQ(s.CellText(1, 3, 4), "░▒▓█");
    ExpectQuitWithNothingLogged();
  }
  ::setrlimit(RLIMIT_CORE, &core);
}

}  // namespace
}  // namespace talwick::testing
