#include "shell/view.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/runtime_failure.h"
#include "base/scratch_dir_test_support.h"
#include "console/fake_terminal.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBatchBytes = "@ECHO OFF\r\nCLS\r\nVIEWIT.EXE #$*\r\nCLS\r\n";

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class ViewRouteFileTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    for (const fs::path& dir : {work(), path_dir(), install(), out()}) fs::create_directory(dir);
    work_disk_.emplace(work());
    const char* path = std::getenv("PATH");
    had_path_ = path != nullptr;
    if (had_path_) saved_path_ = path;
    ::setenv("PATH", path_dir().c_str(), 1);
  }
  void TearDown() override {
    if (had_path_) {
      ::setenv("PATH", saved_path_.c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
    ScratchDirTest::TearDown();
  }

  fs::path work() const { return dir_ / "work"; }
  fs::path path_dir() const { return dir_ / "bin"; }
  fs::path install() const { return dir_ / "install"; }
  fs::path out() const { return dir_ / "out"; }
  // Where the installed viewer lies, relative to talwick's directory.
  fs::path helper() const { return (install() / TALWICK_VIEWER_DIR).lexically_normal(); }

  // A stand-in viewer that records what it was given and where it ran, tagged with
  // where it lies. It runs with nothing but its own PATH, so it names its tools fully.
  void WriteViewer(const fs::path& dir, std::string_view tag, std::string_view extra = "") {
    std::string o = out().string();
    std::ofstream script(dir / "VIEWIT.EXE", std::ios::binary);
    script << "#!/bin/sh\n"
           << "/bin/cp [Rr][Uu][Nn][Ii][Tt].[Bb][Aa][Tt] " << o << "/batch.copy\n"
           << "printf '%s\\n' \"$#\" > " << o << "/args\n"
           << "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> " << o << "/args; done\n"
           << "pwd > " << o << "/cwd\n"
           << "printf '%s\\n' \"$PATH\" > " << o << "/path\n"
           << "/bin/grep SigIgn /proc/$$/status > " << o << "/sigign\n"
           << "echo " << tag << " > " << o << "/which\n"
           << extra << "exit 3\n";
    script.close();
    fs::permissions(dir / "VIEWIT.EXE", fs::perms::owner_all | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read |
                                            fs::perms::others_exec);
  }

  // Notes when the terminal is handed over and taken back, relative to the files the
  // View command and the viewer leave.
  void WatchHandOver(FakeTerminal& terminal, std::vector<std::string>& events) const {
    terminal.on_release = [&events, batch = work() / "RUNIT.BAT"] {
      events.push_back(fs::exists(batch) ? "release after batch" : "release before batch");
    };
    terminal.on_reclaim = [&events, trace = out() / "which"](bool show_own_screen) {
      events.push_back(fs::exists(trace) ? "reclaim after viewer" : "reclaim without viewer");
      if (!show_own_screen) events.back() += ", its text kept";
    };
  }

  void View(FakeTerminal& terminal) {
    Console console(terminal, Charset::kUtf8);
    Present(console);  // the menu is on the terminal already
    terminal.output().clear();
    ViewRouteFile(console, *work_disk_, install());
  }

  std::optional<SystemDisk> work_disk_;
  bool had_path_ = false;
  std::string saved_path_;
};

TEST_F(ViewRouteFileTest, ViewerSeesTheBatchFileAndOneUnchangedArgument) {
  WriteViewer(path_dir(), "path");
  FakeTerminal terminal;
  std::vector<std::string> events;
  WatchHandOver(terminal, events);
  View(terminal);

  EXPECT_EQ(Slurp(out() / "batch.copy"), kBatchBytes);
  EXPECT_EQ(Slurp(out() / "args"), "1\n[#$*]\n");
  EXPECT_EQ(Slurp(out() / "cwd"), fs::canonical(work()).string() + "\n");
  EXPECT_EQ(Slurp(out() / "which"), "path\n");
  // The terminal was handed over once the batch file stood and taken back after the
  // viewer ended, with a full redraw to come.
  EXPECT_EQ(events, (std::vector<std::string>{"release after batch", "reclaim after viewer"}));
  EXPECT_FALSE(terminal.released());
  EXPECT_TRUE(terminal.TakeRedrawRequest());
  // The screen is left as it was: nothing cleared before the viewer.
  EXPECT_EQ(terminal.output().find("\x1b[2J"), std::string::npos);
  // A viewer that ran, whatever its status, is not waited for again.
  EXPECT_EQ(terminal.output().find("Hit Space"), std::string::npos);
}

TEST_F(ViewRouteFileTest, ViewingTwiceWritesTheSameFileOverAnyOldOne) {
  WriteViewer(path_dir(), "path");
  { std::ofstream(work() / "runit.bat") << "old content that is longer than the batch file\n"; }
  FakeTerminal terminal;
  View(terminal);
  EXPECT_EQ(Slurp(out() / "batch.copy"), kBatchBytes);
  fs::remove(out() / "batch.copy");
  View(terminal);
  EXPECT_EQ(Slurp(out() / "batch.copy"), kBatchBytes);
  // One file under the spelling found, no second one beside it.
  EXPECT_EQ(Slurp(work() / "runit.bat"), kBatchBytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(work()), fs::directory_iterator()), 1);
}

TEST_F(ViewRouteFileTest, SuppliedViewerRunsWhenNoneIsOnThePath) {
  // Beside talwick in the build tree, in the helper directory once installed.
  for (const fs::path& dir : {install(), helper()}) {
    SCOPED_TRACE(dir.string());
    fs::remove_all(out());
    fs::create_directory(out());
    fs::remove(install() / "VIEWIT.EXE");
    fs::create_directories(dir);
    WriteViewer(dir, "supplied");
    FakeTerminal terminal;
    View(terminal);
    EXPECT_EQ(Slurp(out() / "which"), "supplied\n");
    EXPECT_EQ(Slurp(out() / "args"), "1\n[#$*]\n");
    // The viewer's PATH is both places, then the sysop's; talwick's own environment is
    // left alone.
    EXPECT_EQ(Slurp(out() / "path"),
              install().string() + ":" + helper().string() + ":" + path_dir().string() + "\n");
    EXPECT_EQ(std::string(std::getenv("PATH")), path_dir().string());
  }
}

TEST_F(ViewRouteFileTest, ViewerBesideTalwickComesBeforeTheInstalledHelper) {
  fs::create_directories(helper());
  WriteViewer(install(), "beside");
  WriteViewer(helper(), "helper");
  FakeTerminal terminal;
  View(terminal);
  EXPECT_EQ(Slurp(out() / "which"), "beside\n");
}

// Whoever may write to a directory of the PATH cannot put a viewer of theirs before the
// supplied one; the PATH is searched only for a talwick without its own.
TEST_F(ViewRouteFileTest, SuppliedViewerComesBeforeOneOnThePath) {
  WriteViewer(path_dir(), "path");
  WriteViewer(install(), "install");
  FakeTerminal terminal;
  View(terminal);
  EXPECT_EQ(Slurp(out() / "which"), "install\n");
}

// The shell says why on the terminal; its words stay there, nothing drawn over them,
// until the space bar. Nothing goes to error.txt.
TEST_F(ViewRouteFileTest, MissingOrUnusableViewerWaitsForTheSpaceBar) {
  struct Case {
    const char* name;
    bool unusable_on_path;
  };
  for (const Case& c : {Case{"none anywhere", false}, Case{"not executable", true}}) {
    SCOPED_TRACE(c.name);
    if (c.unusable_on_path) {
      std::ofstream(path_dir() / "VIEWIT.EXE") << "not a program\n";
      fs::permissions(path_dir() / "VIEWIT.EXE", fs::perms::owner_read);
    }
    FakeTerminal terminal;
    std::vector<std::string> events;
    WatchHandOver(terminal, events);
    for (const char* typed : {"x", " ", "typed after"}) terminal.Type(typed);
    EXPECT_NO_THROW(View(terminal));
    EXPECT_EQ(events, (std::vector<std::string>{"release after batch",
                                                "reclaim without viewer, its text kept",
                                                "reclaim without viewer"}));
    EXPECT_FALSE(terminal.released());
    EXPECT_EQ(terminal.output(), "Hit Space Bar to Continue....");
    EXPECT_EQ(terminal.Read(0), "typed after");
    EXPECT_FALSE(fs::exists(FindFile(work(), "error.txt")));
  }
}

TEST_F(ViewRouteFileTest, BatchFileThatCannotBeWrittenIsAFailure) {
  FakeTerminal terminal;
  Console console(terminal, Charset::kUtf8);
  fs::remove_all(work());  // opened, then gone: nothing can be made there, even by root
  EXPECT_THROW(ViewRouteFile(console, *work_disk_, fs::path()), RuntimeFailure);
  EXPECT_FALSE(terminal.released());
}

// Interrupts typed for the viewer must not end talwick, and afterwards talwick's own
// handling is back.
int interrupts_seen = 0;
void CountInterrupt(int) { ++interrupts_seen; }

TEST_F(ViewRouteFileTest, InterruptReachesTheViewerButNotTalwick) {
  // The viewer interrupts talwick as a Ctrl-C on the terminal would; were the signals not
  // ignored meanwhile, the handler below would count them.
  std::string self = std::to_string(::getpid());
  WriteViewer(path_dir(), "path", "kill -INT " + self + "\nkill -QUIT " + self + "\n");

  struct sigaction counting {
  }, before_int{}, before_quit{}, after{};
  counting.sa_handler = CountInterrupt;
  sigemptyset(&counting.sa_mask);
  ::sigaction(SIGINT, &counting, &before_int);
  ::sigaction(SIGQUIT, &counting, &before_quit);
  interrupts_seen = 0;

  FakeTerminal terminal;
  View(terminal);
  EXPECT_EQ(interrupts_seen, 0);
  ::sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, CountInterrupt);
  ::sigaction(SIGQUIT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, CountInterrupt);
  ::sigaction(SIGINT, &before_int, nullptr);
  ::sigaction(SIGQUIT, &before_quit, nullptr);

  // The viewer itself starts with interrupt and quit at their defaults.
  std::string sigign = Slurp(out() / "sigign");
  ASSERT_EQ(sigign.rfind("SigIgn:", 0), 0u) << sigign;
  unsigned long long ignored = std::stoull(sigign.substr(7), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGINT - 1)), 0u);
  EXPECT_EQ(ignored & (1ull << (SIGQUIT - 1)), 0u);
}

// Only absolute entries of PATH are searched for the viewer: a relative or empty one
// would find a VIEWIT.EXE put into the node directory.
TEST(ViewerPathTest, RelativeAndEmptyEntriesAreLeftOut) {
  struct Case {
    const char* path;
    const char* kept;
  };
  const Case cases[] = {
      {"/usr/bin:/bin", "/usr/bin:/bin"},
      {".:/usr/bin", "/usr/bin"},
      {"/usr/bin:", "/usr/bin"},
      {":/usr/bin", "/usr/bin"},
      {"/a::/b", "/a:/b"},
      {"bin:/usr/bin:./x:../y", "/usr/bin"},
      {"", ""},
      {".", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AbsolutePathEntries(c.path), c.kept) << c.path;
}

}  // namespace
}  // namespace talwick
