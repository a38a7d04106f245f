#include "console/tty_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace talwick {
namespace {

// A pseudo terminal: the program's side is `slave`, the sysop's side `master`.
struct Pty {
  Pty() {
    EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    winsize size{25, 80, 0, 0};
    ::ioctl(master, TIOCSWINSZ, &size);
  }
  ~Pty() {
    CloseMaster();
    ::close(slave);
  }
  void CloseMaster() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the program sent, waiting up to `timeout_ms` for more after each piece.
  std::string Shown(int timeout_ms = 200) {
    std::string out;
    pollfd fd{master, POLLIN, 0};
    while (::poll(&fd, 1, timeout_ms) > 0 && (fd.revents & POLLIN)) {
      char buffer[4096];
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
  // Reads until `text` has been shown, for at most two seconds.
  std::string WaitFor(const std::string& text) {
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (out.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      out += Shown(100);
    }
    return out;
  }
  termios Mode() const {
    termios mode{};
    ::tcgetattr(slave, &mode);
    return mode;
  }
  int master = -1;
  int slave = -1;
};

bool Cooked(const termios& mode) { return (mode.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO); }

TEST(TtyTerminalTest, RawModeWhileRunningAndTheSavedModeAfterRestore) {
  Pty pty;
  termios before = pty.Mode();
  ASSERT_TRUE(Cooked(before));
  {
    TtyTerminal terminal(pty.slave, pty.slave);
    termios raw = pty.Mode();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl-C and Ctrl-Z keep their signals";
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);

    terminal.Restore();
    termios after = pty.Mode();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(pty.Shown(), "\x1b[0m\x1b[?25h\x1b[2J\x1b[H") << "cleared in the terminal's colours";
    terminal.Restore();
  }
  EXPECT_EQ(pty.Shown(50), "") << "restoring twice, or again on destruction, sends nothing";
}

TEST(TtyTerminalTest, ReadsBytesAsTypedAndTimesOut) {
  Pty pty;
  TtyTerminal terminal(pty.slave, pty.slave);
  pty.Type("a\r\x82\x1b[A");
  EXPECT_EQ(terminal.Read(1000), "a\r\x82\x1b[A") << "Enter arrives as CR, 8-bit bytes whole";
  EXPECT_EQ(pty.Shown(50), "") << "no echo";
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal.Read(100), "");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
  EXPECT_EQ(terminal.Read(0), "");
}

TEST(TtyTerminalTest, EndedInputThrowsEveryTimeInsteadOfWaiting) {
  Pty pty;
  TtyTerminal terminal(pty.slave, pty.slave);
  pty.CloseMaster();
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(terminal.Read(-1), TerminalLost);
  EXPECT_THROW(terminal.Read(5000), TerminalLost);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_THROW(terminal.Write("x"), TerminalLost);
}

TEST(TtyTerminalTest, WriteDeliversEverythingAcrossPartialWrites) {
  Pty pty;
  TtyTerminal terminal(pty.slave, pty.slave);
  std::string big;
  for (int i = 0; big.size() < 200000; ++i)
    big += "\x1b[" + std::to_string(i % 25) + "H\xE2\x96\x91";
  std::string received;
  std::thread reader([&] { received = pty.Shown(500); });
  terminal.Write(big);
  reader.join();
  EXPECT_EQ(received.size(), big.size());
  EXPECT_TRUE(received == big) << "bytes reach the terminal unchanged and in order";
}

TEST(TtyTerminalTest, SizeComesFromTheWindowSize) {
  Pty pty;
  TtyTerminal terminal(pty.slave, pty.slave);
  winsize size{30, 100, 0, 0};
  ::ioctl(pty.master, TIOCSWINSZ, &size);
  EXPECT_EQ(terminal.Size(), (TerminalSize{30, 100}));
  size = winsize{0, 0, 0, 0};
  ::ioctl(pty.master, TIOCSWINSZ, &size);
  EXPECT_EQ(terminal.Size(), (TerminalSize{25, 80}));
}

TEST(TtyTerminalTest, ResizeCutsAWaitShortAndAsksForARedrawOnce) {
  Pty pty;
  TtyTerminal terminal(pty.slave, pty.slave);
  EXPECT_FALSE(terminal.TakeRedrawRequest()) << "nothing was shown yet";
  ::raise(SIGWINCH);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal.Read(5000), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(terminal.TakeRedrawRequest());
  EXPECT_FALSE(terminal.TakeRedrawRequest());
  pty.Type("k");
  EXPECT_EQ(terminal.Read(1000), "k") << "the key typed after the resize is still read";

  // A request already taken, or already seen by a wait, cuts no other wait short.
  ::raise(SIGWINCH);
  EXPECT_TRUE(terminal.TakeRedrawRequest());
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal.Read(200), "");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
  ::raise(SIGWINCH);
  EXPECT_EQ(terminal.Read(5000), "");
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal.Read(200), "") << "the request is still there to take";
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
  EXPECT_TRUE(terminal.TakeRedrawRequest());
}

// What taking the terminal back from an outside program sends where it keeps a scroll
// region: the whole screen scrolls, the cursor saved and restored around it, then the pen.
constexpr char kTakenBack[] =
    "\x1b"
    "7\x1b[r\x1b"
    "8\x1b[0m";

TEST(TtyTerminalTest, ReleaseGivesTheNormalModeAndReclaimTakesItBack) {
  Pty pty;
  TtyTerminal terminal(pty.slave, pty.slave);
  terminal.Release();
  EXPECT_TRUE(Cooked(pty.Mode()));
  EXPECT_EQ(pty.Shown(), "\x1b[0m\x1b[?25h");
  terminal.Reclaim();
  EXPECT_FALSE(Cooked(pty.Mode()));
  EXPECT_TRUE(terminal.TakeRedrawRequest()) << "the outside program drew over the screen";
}

// A scroll region left set would keep the shell's screen from scrolling whole: every way
// the terminal is given back puts it back, once it was set and until the program put it
// back itself.
TEST(TtyTerminalTest, AScrollRegionSetIsPutBackWhereverTheTerminalIsGivenBack) {
  Pty pty;
  TtyTerminal terminal(pty.slave, pty.slave);
  terminal.NoteScrollRegion(true);
  terminal.Release();
  EXPECT_EQ(pty.Shown(), "\x1b[0m\x1b[?25h\x1b[r");
  terminal.Reclaim();
  EXPECT_EQ(pty.Shown(), kTakenBack) << "whatever the outside program left";
  terminal.Release();
  EXPECT_EQ(pty.Shown(), "\x1b[0m\x1b[?25h") << "put back already";
  terminal.Reclaim();
  pty.Shown();
  terminal.NoteScrollRegion(true);
  terminal.NoteScrollRegion(false);
  terminal.Release();
  EXPECT_EQ(pty.Shown(), "\x1b[0m\x1b[?25h") << "the program put it back";
  terminal.Reclaim();
  pty.Shown();
  terminal.NoteScrollRegion(true);
  terminal.Restore();
  EXPECT_EQ(pty.Shown(), "\x1b[0m\x1b[?25h\x1b[r\x1b[2J\x1b[H");
}

// Taken back from an outside program, the terminal scrolls whole again and the pen is
// reset, whatever the program left (one killed leaves its region set), with the cursor
// where it was; without a scroll region only the pen is reset. The start takes nothing
// back: nobody had the terminal before.
TEST(TtyTerminalTest, TakenBackFromAnOutsideProgramTheRegionAndThePenAreReset) {
  struct Case {
    bool region;
    bool saves_cursor;
    const char* taken_back;
  };
  const Case cases[] = {
      {true, true, kTakenBack},
      {true, false, "\x1b[r\x1b[0m"},  // no sequence to save the cursor: the region alone
      {false, true, "\x1b[0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.region << c.saves_cursor);
    TerminalCapabilities caps;
    caps.scroll_region = c.region;
    caps.saves_cursor = c.saves_cursor;
    Pty pty;
    TtyTerminal terminal(pty.slave, pty.slave, Charset::kUtf8, false, caps);
    EXPECT_EQ(pty.Shown(50), "");
    terminal.Release();
    pty.Shown();
    terminal.Reclaim(/*show_own_screen=*/false);
    EXPECT_EQ(pty.Shown(), c.taken_back);
  }
}

// The character set the terminal turned out to show decides how it is given back: a
// PC-ANSI terminal knows no sequence to show the cursor.
TEST(TtyTerminalTest, TheCharsetFoundDecidesHowTheTerminalIsGivenBack) {
  struct Case {
    Charset at_start;
    Charset found;
    const char* given_back;
  };
  const Case cases[] = {
      {Charset::kUtf8, Charset::kCp437, "\x1b[0m"},
      {Charset::kCp437, Charset::kUtf8, "\x1b[0m\x1b[?25h"},
  };
  for (const Case& c : cases) {
    Pty pty;
    TtyTerminal terminal(pty.slave, pty.slave, c.at_start);
    terminal.SetCharset(c.found);
    terminal.Release();
    EXPECT_EQ(pty.Shown(), c.given_back);
    terminal.Reclaim();
    terminal.Restore();
    EXPECT_EQ(pty.Shown(), std::string(kTakenBack) + c.given_back + "\x1b[2J\x1b[H");
  }
}

// Where the terminal keeps a screen apart, the program shows itself there and gives the
// shell's back whenever someone else has the terminal; a PC-ANSI terminal keeps to one.
TEST(TtyTerminalTest, TheAlternateScreenIsTheProgramsWhileItHasTheTerminal) {
  TerminalCapabilities caps;
  caps.enter_own_screen = "<enter>";
  caps.leave_own_screen = "<leave>";
  caps.scroll_region = false;
  {
    Pty pty;
    TtyTerminal terminal(pty.slave, pty.slave, Charset::kUtf8, false, caps);
    EXPECT_EQ(pty.Shown(), "<enter>") << "entered before anything is shown";
    // Cleared first in the terminal's own colours: one that ignores the leave (GNU screen
    // as it comes) shows the shell a blank screen, not the program's picture.
    terminal.Release();
    EXPECT_EQ(pty.Shown(), "\x1b[0m\x1b[?25h\x1b[2J\x1b[H<leave>");
    terminal.Reclaim(/*show_own_screen=*/false);
    EXPECT_EQ(pty.Shown(), "\x1b[0m") << "the outside program's text stays in view";
    terminal.Reclaim();
    EXPECT_EQ(pty.Shown(), "<enter>");
    terminal.Restore();
    EXPECT_EQ(pty.Shown(), "\x1b[0m\x1b[?25h\x1b[2J\x1b[H<leave>") << "the shell's lines come back";
  }
  {
    Pty pty;
    TtyTerminal terminal(pty.slave, pty.slave, Charset::kUtf8, false, caps);
    terminal.Release();
    EXPECT_EQ(pty.Shown(), "<enter>\x1b[0m\x1b[?25h\x1b[2J\x1b[H<leave>");
    terminal.Restore();
    EXPECT_EQ(pty.Shown(), "\x1b[0m\x1b[?25h") << "the shell's screen, shown already, stays";
  }
  for (Charset at_start : {Charset::kUtf8, Charset::kCp437}) {
    Pty pty;
    TtyTerminal terminal(pty.slave, pty.slave, at_start, false, caps);
    terminal.SetCharset(Charset::kCp437);
    EXPECT_EQ(pty.Shown(), at_start == Charset::kUtf8 ? "<enter><leave>" : "");
    terminal.Release();
    terminal.Reclaim();
    terminal.Restore();
    EXPECT_EQ(pty.Shown(), "\x1b[0m\x1b[0m\x1b[0m\x1b[2J\x1b[H") << "as on a terminal without one";
  }
}

// Waits for `pid` to end; one that is still running after five seconds is killed, so a
// program that fails to end fails the test instead of hanging it.
int WaitForExit(pid_t pid) {
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

// Runs `child` in a new process that holds only the program's side of `pty`, and
// returns its wait status.
template <typename Body>
int InChild(Pty& pty, Body child) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pty.master);
    child();
    ::_exit(99);
  }
  return WaitForExit(pid);
}

TEST(TtyTerminalTest, EndingSignalsRestoreTheTerminalAndExitWith128PlusTheSignal) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    Pty pty;
    int status = InChild(pty, [&] {
      TtyTerminal terminal(pty.slave, pty.slave);
      terminal.NoteScrollRegion(true);
      ::raise(sig);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    EXPECT_TRUE(Cooked(pty.Mode()));
    std::string shown = pty.Shown();
    EXPECT_NE(shown.find("\x1b[0m"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\x1b[?25h"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\x1b[r"), std::string::npos) << "the whole screen scrolls: " << shown;
  }
}

TEST(TtyTerminalTest, CtrlCTypedOnTheTerminalEndsTheProgram) {
  Pty pty;
  pid_t pid = ::fork();
  if (pid == 0) {
    // The pty becomes this process's controlling terminal, so its Ctrl-C signals here.
    ::close(pty.master);
    ::setsid();
    ::ioctl(pty.slave, TIOCSCTTY, 0);
    TtyTerminal terminal(pty.slave, pty.slave);
    terminal.Write("ready");
    for (;;) terminal.Read(-1);
  }
  EXPECT_EQ(pty.WaitFor("ready"), "ready");
  pty.Type("\x03");
  int status = WaitForExit(pid);
  ASSERT_TRUE(WIFEXITED(status)) << "still running after Ctrl-C";
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  EXPECT_TRUE(Cooked(pty.Mode()));
}

TEST(TtyTerminalTest, SuspendRestoresTheTerminalAndResumeRedrawsInRawMode) {
  Pty pty;
  // A stop signal only stops a process whose group is not orphaned: the program runs
  // in its own group below a parent in the same new session, as under a shell.
  int status = InChild(pty, [&] {
    ::setsid();
    pid_t program = ::fork();
    if (program == 0) {
      ::setpgid(0, 0);
      TtyTerminal terminal(pty.slave, pty.slave);
      ::raise(SIGTSTP);
      termios mode{};
      ::tcgetattr(pty.slave, &mode);
      if (mode.c_lflag & ICANON) ::_exit(1);
      if (!terminal.TakeRedrawRequest()) ::_exit(2);
      ::_exit(0);
    }
    int program_status = 0;
    ::waitpid(program, &program_status, WUNTRACED);
    if (!WIFSTOPPED(program_status)) ::_exit(10);
    termios mode{};
    ::tcgetattr(pty.slave, &mode);
    if (!(mode.c_lflag & ICANON)) ::_exit(11);
    ::kill(program, SIGCONT);
    ::waitpid(program, &program_status, 0);
    ::_exit(WIFEXITED(program_status) ? WEXITSTATUS(program_status) : 12);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: not raw after resume, 2: no redraw asked, 10: did not stop, 11: raw while stopped";
}

}  // namespace
}  // namespace talwick
