// Signals and the terminal: the ways the program is ended or stopped from outside, and
// input that ends. Each leaves the terminal as the shell needs it and no file half made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fault_support.h"

namespace talwick::testing {
namespace {

using Clock = std::chrono::steady_clock;

bool MenuShown(PtySession& s) {
  return s.CellText(10, 24, 12) == "{A}dd a Node" && s.Cursor() == CursorPos{14, 45};
}

std::string AllRows(PtySession& s) {
  std::string rows;
  for (int row = 1; row <= s.rows(); ++row) rows += s.RowText(row) + "\n";
  return rows;
}

// Where a test meets the program: the keys that lead there and what shows it is there.
struct Place {
  const char* name;
  std::vector<std::string> args;
  std::string keys;
  std::function<bool(PtySession&)> reached;
};

const Place kMenu = {"the menu", {}, "", MenuShown};
// The set-up dialog half way through the BBS name.
const Place kSetUpDialog = {"the set-up dialog", {"INSTALL"}, "1:2/3\rNew Bo", [](PtySession& s) {
                              return s.CellText(11, 41, 6) == "New Bo";
                            }};
// The supplied viewer, started with V from the menu.
const Place kViewer = {"the viewer", {}, "v\r", [](PtySession& s) {
                         return s.RowText(25).rfind("ROUTE.FD  line 1 of 1", 0) == 0;
                       }};

class SignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(File("TALWICK.CFG"), kConfig);
    WriteFile(File("NODE.DAT"), NumberedNodes(3));
    WriteFile(File("ROUTE.FD"), "; a route file\r\n");
  }
  std::filesystem::path File(std::string_view name) const { return dir_.path() / name; }

  enum class Runner {
    kAlone,                // the session leader, as the tests start every program
    kUnderShell,           // a shell's foreground job
    kUnderShellThatStays,  // the same, under a shell that outlives a hang-up
  };

  // Starts the program and goes to `place`; keys typed ahead wait for their prompt.
  std::unique_ptr<PtySession> StartAt(const Place& place, Runner runner = Runner::kAlone) {
    std::unique_ptr<PtySession> s;
    if (runner == Runner::kAlone) {
      s = StartIn(dir_.path(), place.args);
    } else {
      std::vector<std::string> args;
      if (runner == Runner::kUnderShellThatStays) args.push_back("--ignore-hangup");
      args.push_back(TALWICK_BINARY);
      args.insert(args.end(), place.args.begin(), place.args.end());
      s = StartIn(dir_.path(), args, JOB_SHELL_BINARY);
    }
    s->Type(place.keys);
    EXPECT_TRUE(s->WaitUntil([&] { return place.reached(*s); })) << place.name << "\n"
                                                                 << s->ScreenText();
    return s;
  }

  ScratchDir dir_;
};

TEST_F(SignalTest, EndingSignalsEndAtOnceWithTheTerminalRestored) {
  struct Way {
    const char* name;
    int sig;
    const char* typed;  // the key on the keyboard, else sent by another process
  };
  for (const Way& way : {Way{"Ctrl-C", SIGINT, "\x03"}, Way{"Ctrl-\\", SIGQUIT, "\x1c"},
                         Way{"SIGTERM", SIGTERM, nullptr}, Way{"SIGHUP", SIGHUP, nullptr},
                         Way{"SIGQUIT", SIGQUIT, nullptr}}) {
    for (const Place& place : {kMenu, kSetUpDialog}) {
      SCOPED_TRACE(std::string(way.name) + " at " + place.name);
      FileSnapshot before = TakeSnapshot(dir_.path());
      std::unique_ptr<PtySession> s = StartAt(place);
      if (way.typed != nullptr) {
        s->Type(way.typed);
      } else {
        ::kill(s->pid(), way.sig);
      }
      ExitResult result = s->WaitExit(milliseconds(1000));
      ASSERT_TRUE(result.ended) << s->ScreenText();
      EXPECT_EQ(result.code, 128 + way.sig) << result.Describe();
      EXPECT_EQ(result.signal, 0) << "ended by the signal itself (a core dump for a quit)";
      ExpectTerminalRestored(*s);
      EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
    }
  }
}

// Whether the process sits in a write to its standard output: the terminal has taken all
// it will and waits for a reader.
bool WritingToTheTerminal(pid_t pid) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string fd;
  syscall >> number >> fd;
  return number == SYS_write && fd == "0x1";
}

// A frozen link: the program's output is never read, so its screen updates fill the
// terminal and it waits in a write. An ending signal still ends it, talwick and the
// supplied viewer alike, with the terminal's modes given back.
struct FrozenLinkCase {
  const char* name;
  const char* path;
  int sig;
};

// Names the case in the test's output, rather than its bytes.
void PrintTo(const FrozenLinkCase& c, std::ostream* os) { *os << c.name; }

class FrozenLinkTest : public SignalTest, public ::testing::WithParamInterface<FrozenLinkCase> {};

TEST_P(FrozenLinkTest, EndingSignalsEndEvenWhenNobodyReadsTheOutput) {
  if (!std::ifstream("/proc/self/syscall")) GTEST_SKIP() << "no /proc/PID/syscall to see a wait";
  const FrozenLinkCase& c = GetParam();
  std::unique_ptr<PtySession> s = StartIn(dir_.path(), {}, c.path);
  ASSERT_TRUE(s->WaitForQuiet(milliseconds(100))) << s->ScreenText();
  // Every resize draws the whole screen anew; nothing is read from here on.
  auto give_up = Clock::now() + milliseconds(10000);
  int stuck = 0;
  for (int i = 0; stuck < 5 && Clock::now() < give_up; ++i) {
    s->Resize(i % 2 ? 25 : 30, i % 2 ? 80 : 100);
    std::this_thread::sleep_for(milliseconds(20));
    stuck = WritingToTheTerminal(s->pid()) ? stuck + 1 : 0;
  }
  ASSERT_EQ(stuck, 5) << "the output never filled the terminal";

  ::kill(s->pid(), c.sig);
  auto wait_until = Clock::now() + milliseconds(10000);
  while (s->Running() && Clock::now() < wait_until) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  ASSERT_FALSE(s->Running()) << "still waiting for the terminal to take its output";
  ExitResult result = s->WaitExit();
  EXPECT_EQ(result.code, 128 + c.sig) << result.Describe();
  termios modes = s->Modes();
  EXPECT_TRUE(modes.c_lflag & ICANON) << "line editing not restored";
  EXPECT_TRUE(modes.c_lflag & ECHO) << "echo not restored";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, FrozenLinkTest,
    ::testing::Values(FrozenLinkCase{"TalwickOnInterrupt", TALWICK_BINARY, SIGINT},
                      FrozenLinkCase{"TalwickOnQuit", TALWICK_BINARY, SIGQUIT},
                      FrozenLinkCase{"TalwickOnTerminate", TALWICK_BINARY, SIGTERM},
                      FrozenLinkCase{"TalwickOnHangUp", TALWICK_BINARY, SIGHUP},
                      FrozenLinkCase{"ViewerOnTerminate", VIEWIT_BINARY, SIGTERM},
                      FrozenLinkCase{"ViewerOnQuit", VIEWIT_BINARY, SIGQUIT}),
    [](const ::testing::TestParamInfo<FrozenLinkCase>& info) {
      return std::string(info.param.name);
    });

struct ProcessEntry {
  pid_t pid = 0;
  char state = '?';  // 'T' when stopped
  pid_t ppid = 0;
  pid_t pgrp = 0;
};

// Every process /proc shows now.
std::vector<ProcessEntry> Processes() {
  std::vector<ProcessEntry> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string text;
    try {
      std::ifstream stat(entry.path() / "stat");
      text.assign(std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
      continue;  // a process of another test, gone while it was read
    }
    size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    ProcessEntry process;
    process.pid = std::stoi(name);
    if (std::sscanf(text.c_str() + close + 1, " %c %d %d", &process.state, &process.ppid,
                    &process.pgrp) == 3) {
      found.push_back(process);
    }
  }
  return found;
}

// The one child of `parent`, found through /proc.
pid_t ChildOf(pid_t parent) {
  for (const ProcessEntry& process : Processes()) {
    if (process.ppid == parent) return process.pid;
  }
  return -1;
}

// Every process of the group has stopped: talwick, and the viewer with its shell while V
// runs, each of which gives the terminal back before it stops.
bool GroupStopped(pid_t pgrp) {
  bool any = false;
  for (const ProcessEntry& process : Processes()) {
    if (process.pgrp != pgrp) continue;
    if (process.state != 'T') return false;
    any = true;
  }
  return any;
}

TEST_F(SignalTest, CtrlZSuspendsWithTheTerminalRestoredAndResumeRedrawsTheWholeScreen) {
  for (const Place& place : {kMenu, kSetUpDialog, kViewer}) {
    SCOPED_TRACE(place.name);
    std::unique_ptr<PtySession> s = StartAt(place, Runner::kUnderShell);
    ASSERT_TRUE(s->WaitForQuiet(milliseconds(100)));
    std::string shown = AllRows(*s);
    CursorPos cursor = s->Cursor();
    pid_t program = ChildOf(s->pid());
    ASSERT_GT(program, 0);

    s->Type("\x1a");
    pid_t group = ::getpgid(program);
    ASSERT_TRUE(s->WaitUntil([&] { return GroupStopped(group); })) << "did not stop";
    ASSERT_TRUE(s->WaitForQuiet(milliseconds(50)));
    ExpectTerminalRestored(*s);
    // The shell's own screen is back (the terminal keeps the program's apart), with
    // nothing of the program's on it.
    for (int row = 1; row <= s->rows(); ++row) {
      std::string was = shown.substr((row - 1) * (s->cols() + 1), s->cols());
      if (was == std::string(s->cols(), ' ')) continue;
      EXPECT_NE(s->RowText(row), was) << "the program's row " << row << " on the shell's screen\n"
                                      << s->ScreenText();
    }

    s->Type("fg\r");  // the shell echoes it, then resumes the program
    ASSERT_TRUE(s->WaitUntil([&] { return AllRows(*s) == shown && s->Cursor() == cursor; }))
        << "the screen was not drawn again whole\n"
        << s->ScreenText();
    termios modes = s->Modes();
    EXPECT_FALSE(modes.c_lflag & ICANON) << "not in raw mode again";
    EXPECT_FALSE(modes.c_lflag & ECHO) << "not in raw mode again";

    // The answer under way goes on where it was.
    if (place.name == kViewer.name) {
      s->Type("q");  // the viewer takes every key typed while it runs
      ASSERT_TRUE(s->WaitUntil([&] { return MenuShown(*s); })) << s->ScreenText();
      s->Type("q\r");
    } else if (place.args.empty()) {
      s->Type("q\r");
    } else {
      s->Type("ard\rSam\rY\rq\rq\r");
    }
    ExitResult result = s->WaitExit();
    EXPECT_EQ(result.code, 0) << result.Describe() << "\n" << s->ScreenText();
    ExpectTerminalRestored(*s);
  }
  EXPECT_EQ(ReadFile(File("TALWICK.CFG")), "1:2/3\r\nNew Board\r\nSam\r\n");
}

// A viewer on the PATH that ignores terminate and hang-up: only a kill ends it.
constexpr std::string_view kStubbornViewer = R"(#!/bin/sh
trap '' TERM HUP
echo "STUBBORN VIEWER"
exec sleep 60
)";

TEST_F(SignalTest, TerminateOrHangUpWhileTheViewerRunsEndsTheViewerAndTalwick) {
  ScratchDir bin;
  WriteFile(bin.path() / "VIEWIT.EXE", kStubbornViewer);
  std::filesystem::permissions(bin.path() / "VIEWIT.EXE", std::filesystem::perms::owner_all);
  struct Viewer {
    const char* name;
    std::filesystem::path program;  // a talwick with its viewer, or one without
    const char* shown;
  };
  const Viewer viewers[] = {{"the supplied viewer", TALWICK_BINARY, "ROUTE.FD  line 1 of 1"},
                            {"a viewer that ignores them",
                             TalwickWithoutItsViewer(bin.path() / "talwick"), "STUBBORN VIEWER"}};
  for (const Viewer& viewer : viewers) {
    for (int sig : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(viewer.name) + " on signal " + std::to_string(sig));
      PtyOptions options;
      options.program = viewer.program;
      options.dir = dir_.path();
      options.env["PATH"] = bin.path().string() + ":/usr/bin:/bin";
      PtySession s(options);
      ASSERT_TRUE(s.WaitUntil([&] { return MenuShown(s); })) << s.ScreenText();
      s.Type("V\r");
      ASSERT_TRUE(s.WaitUntil([&] {
        return s.ScreenText().find(viewer.shown) != std::string::npos;
      })) << s.ScreenText();
      ASSERT_TRUE(std::filesystem::exists(File("RUNIT.BAT")));
      pid_t running = ChildOf(s.pid());
      ASSERT_GT(running, 0);

      ::kill(s.pid(), sig);
      ExitResult result = s.WaitExit(milliseconds(10000));
      ASSERT_TRUE(result.ended) << s.ScreenText();
      EXPECT_EQ(result.code, 128 + sig) << result.Describe();
      EXPECT_FALSE(std::filesystem::exists(File("RUNIT.BAT")));
      EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(running)))
          << "the viewer outlives talwick";
      ExpectTerminalRestored(s);
    }
  }
}

// A viewer on the PATH that takes its time to give the terminal back when suspended: it
// notes when it is through, then stops.
constexpr std::string_view kSlowToStopViewer = R"(#!/usr/bin/perl
$SIG{TSTP} = sub { select(undef, undef, undef, 0.3); open(my $f, '>', 'given-back'); close($f); kill('STOP', $$); };
$| = 1;
print "SLOW VIEWER\n";
sleep 1 while 1;
)";

// Ctrl-Z in the viewer stops talwick only after the viewer: the sysop's shell takes the
// terminal back as soon as talwick stops, and would stop a viewer still giving it back.
TEST_F(SignalTest, CtrlZInTheViewerStopsTalwickOnlyAfterTheViewer) {
  ScratchDir bin;
  WriteFile(bin.path() / "VIEWIT.EXE", kSlowToStopViewer);
  std::filesystem::permissions(bin.path() / "VIEWIT.EXE", std::filesystem::perms::owner_all);
  PtyOptions options;
  options.program = JOB_SHELL_BINARY;
  options.args = {TalwickWithoutItsViewer(bin.path() / "talwick").string()};
  options.dir = dir_.path();
  options.env["PATH"] = bin.path().string() + ":/usr/bin:/bin";
  PtySession s(options);
  ASSERT_TRUE(s.WaitUntil([&] { return MenuShown(s); })) << s.ScreenText();
  s.Type("V\r");
  ASSERT_TRUE(s.WaitUntil([&] { return s.ScreenText().find("SLOW VIEWER") != std::string::npos; }))
      << s.ScreenText();
  pid_t talwick = ChildOf(s.pid());
  ASSERT_GT(talwick, 0);
  pid_t viewer = ChildOf(talwick);
  ASSERT_GT(viewer, 0);

  s.Type("\x1a");
  auto talwick_stopped = [&] {
    for (const ProcessEntry& process : Processes()) {
      if (process.pid == talwick) return process.state == 'T';
    }
    return false;
  };
  ASSERT_TRUE(s.WaitUntil(talwick_stopped)) << "did not stop";
  EXPECT_TRUE(std::filesystem::exists(File("given-back"))) << "talwick stopped before the viewer";

  s.Type("fg\r");  // the shell resumes the job, the viewer with it
  ::kill(viewer, SIGKILL);
  ASSERT_TRUE(s.WaitUntil([&] { return MenuShown(s); })) << s.ScreenText();
  s.Type("q\r");
  EXPECT_EQ(s.WaitExit().code, 0) << s.ScreenText();
}

TEST_F(SignalTest, InputThatEndsEndsTheProgramWithinASecond) {
  const Place places[] = {
      kMenu,
      kSetUpDialog,
      {"the add dialog",
       {},
       "A\r1:9/",
       [](PtySession& s) { return s.CellText(13, 26, 4) == "1:9/"; }},
      {"the not-found wait",
       {},
       "E\r9:9/9\r",
       [](PtySession& s) { return s.CellText(6, 20, 25) == "Can Not Find That Node..."; }},
      {"the pause after a make",
       {},
       "M\rY\r",
       [](PtySession& s) { return s.CellText(15, 25, 10) == "Done!....."; }},
  };
  // Hung up as the session leader, the program gets SIGHUP; under a shell that outlives
  // the hang-up, it sees its input end.
  for (bool under_shell : {false, true}) {
    for (const Place& place : places) {
      SCOPED_TRACE(std::string(place.name) + (under_shell ? " under a shell" : ""));
      std::unique_ptr<PtySession> s =
          StartAt(place, under_shell ? Runner::kUnderShellThatStays : Runner::kAlone);
      ASSERT_FALSE(::testing::Test::HasFailure());
      auto start = Clock::now();
      s->HangUp();
      ExitResult result = s->WaitExit(milliseconds(1000));
      ASSERT_TRUE(result.ended) << "still running a second after the hang-up";
      EXPECT_LT(Clock::now() - start, milliseconds(1000));
      EXPECT_EQ(result.code, under_shell ? 1 : 128 + SIGHUP) << result.Describe();
    }
  }
  // The trap's wait for the space bar too.
  std::filesystem::remove(File("TALWICK.CFG"));
  std::unique_ptr<PtySession> s = StartIn(dir_.path());
  ASSERT_TRUE(WaitForTrap(*s)) << s->ScreenText();
  s->HangUp();
  EXPECT_TRUE(s->WaitExit(milliseconds(1000)).ended) << "waits for a space bar that cannot come";
}

// Runs talwick with the given standard input and output; gives its exit status and
// what it wrote on standard error.
struct PlainRun {
  int status = -1;
  std::string error_output;
};

PlainRun RunWith(const std::filesystem::path& dir, int in_fd, int out_fd,
                 std::vector<std::string> args) {
  int error_pipe[2];
  if (::pipe2(error_pipe, O_CLOEXEC) != 0) return {};
  std::vector<std::string> strings = {TALWICK_BINARY};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : strings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::string where = dir.string();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(error_pipe[1], 2);
    if (::chdir(where.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(error_pipe[1]);
  PlainRun run;
  auto deadline = Clock::now() + milliseconds(5000);
  char buffer[512];
  for (;;) {
    pollfd pfd{error_pipe[0], POLLIN, 0};
    if (::poll(&pfd, 1, 100) > 0) {
      ssize_t n = ::read(error_pipe[0], buffer, sizeof buffer);
      if (n <= 0) break;
      run.error_output.append(buffer, static_cast<size_t>(n));
    }
    if (Clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      break;
    }
  }
  ::close(error_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST_F(SignalTest, WithoutATerminalItSaysSoInOneLineAndTouchesNoFile) {
  WriteFile(File("RUNIT.BAT"), "VIEWIT.EXE ROUTE.FD\r\n");  // a menu pass would take it away
  FileSnapshot before = TakeSnapshot(dir_.path());
  int null_in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int null_out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  struct Case {
    const char* what;
    int in, out;
  };
  for (const Case& c :
       {Case{"input from /dev/null", null_in, slave}, Case{"output to /dev/null", slave, null_out},
        Case{"neither a terminal", null_in, null_out}}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"INSTALL"}}) {
      SCOPED_TRACE(std::string(c.what) + (args.empty() ? "" : " with INSTALL"));
      PlainRun run = RunWith(dir_.path(), c.in, c.out, args);
      EXPECT_EQ(run.status, 2);
      ASSERT_FALSE(run.error_output.empty());
      EXPECT_EQ(run.error_output.find('\n'), run.error_output.size() - 1)
          << "not one line: " << run.error_output;
      EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
    }
  }
  for (int fd : {null_in, null_out, master, slave}) ::close(fd);
}

}  // namespace
}  // namespace talwick::testing
