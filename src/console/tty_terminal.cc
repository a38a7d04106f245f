#include "console/tty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "console/signal_safe_write.h"

namespace talwick {
namespace {

// What the signal handlers need to give the tty back. Filled in before they are armed;
// a signal can come at any moment, so it cannot live in the object.
struct SavedTerminal {
  termios normal{};
  termios raw{};
  int in_fd = -1;
  int out_fd = -1;
  int wake_read = -1;  // a byte here cuts a wait for input short
  int wake_write = -1;
  std::string_view normal_look;  // the terminal's own colours, the cursor shown
  // The alternate screen's sequences, empty where it is not used (none known, or a
  // PC-ANSI terminal).
  char enter_own_screen[64] = {};
  char leave_own_screen[64] = {};
};
SavedTerminal saved_terminal;
volatile std::sig_atomic_t raw_wanted = 0;     // off while an outside program has the tty
volatile std::sig_atomic_t on_own_screen = 0;  // the alternate screen is shown
volatile std::sig_atomic_t region_set = 0;     // a scroll region may be set
std::atomic<bool> redraw_requested{false};
std::atomic<unsigned> redraw_count{0};  // each request cuts one wait short

constexpr char kNormalLook[] = "\x1b[0m\x1b[?25h";
constexpr char kPcAnsiNormalLook[] = "\x1b[0m";
constexpr char kClearInOwnColours[] = "\x1b[2J\x1b[H";
constexpr char kWholeScreenScrolls[] = "\x1b[r";
// The same with the cursor saved and restored, since setting the region homes it.
constexpr char kWholeScreenScrollsHere[] =
    "\x1b"
    "7\x1b[r\x1b"
    "8";
constexpr char kPenReset[] = "\x1b[0m";
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The terminal as the shell had it, through `write` (one of the signal-safe writes): the
// pen reset, the screen cleared in the terminal's own colours, then the shell's own
// screen again where there is one apart (it is shown already while an outside program
// has the terminal). The clear comes first even so: a terminal that ignores the leave
// (GNU screen as it comes) is left blank, not with the program's last picture under the
// shell's prompt. Async-signal-safe.
void GiveBack(void (*write)(int, std::string_view)) {
  write(saved_terminal.out_fd, saved_terminal.normal_look);
  if (region_set) write(saved_terminal.out_fd, kWholeScreenScrolls);
  region_set = 0;
  if (on_own_screen) {
    write(saved_terminal.out_fd, kClearInOwnColours);
    write(saved_terminal.out_fd, saved_terminal.leave_own_screen);
  } else if (saved_terminal.enter_own_screen[0] == '\0') {
    write(saved_terminal.out_fd, kClearInOwnColours);
  }
}

// Back to the alternate screen after an outside program or a suspend had the terminal.
void EnterOwnScreen() {
  if (saved_terminal.enter_own_screen[0] == '\0') return;
  WriteQuietly(saved_terminal.out_fd, saved_terminal.enter_own_screen);
  on_own_screen = 1;
}

void SetMode(const termios& mode) { ::tcsetattr(saved_terminal.in_fd, TCSANOW, &mode); }

void RequestRedraw() {
  redraw_requested = true;
  ++redraw_count;
  char byte = 0;
  [[maybe_unused]] ssize_t n = ::write(saved_terminal.wake_write, &byte, 1);
}

// Ends the program within a moment whatever the terminal does: the look is given back
// only as far as the terminal takes it at once (nobody may be reading: a frozen link).
void OnEndingSignal(int sig) {
  SetMode(saved_terminal.normal);
  GiveBack(WriteWithoutWaiting);
  ::_exit(128 + sig);
}

void OnResize(int) {
  int saved_errno = errno;
  RequestRedraw();
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  if (raw_wanted) SetMode(saved_terminal.raw);
  RequestRedraw();
  errno = saved_errno;
}

void Arm(int sig, void (*handler)(int), bool block_all) {
  struct sigaction action {};
  action.sa_handler = handler;
  if (block_all) {
    sigfillset(&action.sa_mask);
  } else {
    sigemptyset(&action.sa_mask);
  }
  action.sa_flags = SA_RESTART;
  ::sigaction(sig, &action, nullptr);
}

// Ctrl-Z: the shell gets its terminal back as it gave it, then the program stops; once
// running again it takes raw mode and its own screen again and asks for the whole screen.
void OnSuspend(int) {
  int saved_errno = errno;
  bool left_own_screen = raw_wanted && on_own_screen;
  if (raw_wanted) {
    SetMode(saved_terminal.normal);
    GiveBack(WriteQuietly);
  }
  Arm(SIGTSTP, SIG_DFL, false);
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
  ::raise(SIGTSTP);
  // Running again.
  Arm(SIGTSTP, OnSuspend, false);
  if (raw_wanted) SetMode(saved_terminal.raw);
  if (left_own_screen) EnterOwnScreen();
  RequestRedraw();
  errno = saved_errno;
}

termios RawFrom(const termios& normal, bool interrupt_as_key) {
  termios raw = normal;
  // Every byte as typed: no line editing, no echo, no flow control, Enter stays CR.
  // Ctrl-Z still raises its signal, and so does Ctrl-C unless it is read as a key.
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (interrupt_as_key) raw.c_cc[VINTR] = _POSIX_VDISABLE;
  return raw;
}

void DrainWake() {
  char buffer[64];
  while (::read(saved_terminal.wake_read, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

TtyTerminal::TtyTerminal(int in_fd, int out_fd, Charset charset, bool interrupt_as_key,
                         TerminalCapabilities caps)
    : in_fd_(in_fd), out_fd_(out_fd), caps_(std::move(caps)) {
  termios normal{};
  if (::tcgetattr(in_fd, &normal) != 0) throw TerminalLost("input is not a terminal");
  caps_.line_feed_returns = (normal.c_oflag & OPOST) && (normal.c_oflag & ONLCR);
  int wake[2];
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) throw TerminalLost("no wake-up pipe");
  saved_terminal = SavedTerminal{};
  saved_terminal.normal = normal;
  saved_terminal.raw = RawFrom(normal, interrupt_as_key);
  saved_terminal.in_fd = in_fd;
  saved_terminal.out_fd = out_fd;
  saved_terminal.wake_read = wake[0];
  saved_terminal.wake_write = wake[1];
  on_own_screen = 0;
  region_set = 0;
  SetCharset(charset);
  redraw_requested = false;
  for (int sig : kEndingSignals) Arm(sig, OnEndingSignal, true);
  Arm(SIGTSTP, OnSuspend, false);
  Arm(SIGCONT, OnContinue, false);
  Arm(SIGWINCH, OnResize, false);
  // A vanished terminal shows up as a failed write (TerminalLost), not as a kill.
  std::signal(SIGPIPE, SIG_IGN);
  Reclaim();
  redraw_requested = false;  // nothing was shown yet: the first Present draws it all
  DrainWake();
  requests_seen_ = redraw_count;
}

TtyTerminal::~TtyTerminal() { Restore(); }

std::string TtyTerminal::Read(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int wait = -1;
    if (timeout_ms >= 0) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = static_cast<int>(std::max<decltype(left)>(left, 0));
    }
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {saved_terminal.wake_read, POLLIN, 0}};
    int ready = ::poll(fds, 2, wait);
    if (ready < 0 && errno != EINTR) {
      throw TerminalLost(std::string("waiting for input: ") + std::strerror(errno));
    }
    if (ready > 0 && (fds[1].revents & POLLIN)) DrainWake();
    if (ready > 0 && (fds[0].revents & POLLIN)) {
      char buffer[4096];
      ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
      if (n > 0) return std::string(buffer, static_cast<size_t>(n));
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      throw TerminalLost(n == 0 ? "input ended" : "input failed");
    }
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
      throw TerminalLost("terminal hung up");
    }
    // Cut short once by each redraw request that is still to be taken: a wake-up for one
    // already taken, or another signal, leaves the wait going on.
    unsigned requests = redraw_count;
    if (redraw_requested && requests != requests_seen_) {
      requests_seen_ = requests;
      return {};
    }
    if (ready == 0) return {};
  }
}

void TtyTerminal::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(out_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd out{out_fd_, POLLOUT, 0};
      if (::poll(&out, 1, -1) >= 0 && !(out.revents & (POLLHUP | POLLERR | POLLNVAL))) continue;
    }
    throw TerminalLost("output failed");
  }
}

TerminalSize TtyTerminal::Size() {
  winsize size{};
  if (::ioctl(out_fd_, TIOCGWINSZ, &size) != 0 && ::ioctl(in_fd_, TIOCGWINSZ, &size) != 0) {
    return {};
  }
  TerminalSize result;
  if (size.ws_row > 0) result.rows = size.ws_row;
  if (size.ws_col > 0) result.cols = size.ws_col;
  return result;
}

bool TtyTerminal::TakeRedrawRequest() { return redraw_requested.exchange(false); }

void TtyTerminal::Release() {
  if (!raw_) return;
  raw_wanted = 0;
  raw_ = false;
  ::tcsetattr(in_fd_, TCSADRAIN, &saved_terminal.normal);
  released_ = true;
  std::string look(saved_terminal.normal_look);
  if (region_set) look += kWholeScreenScrolls;
  region_set = 0;
  if (on_own_screen) {
    look += kClearInOwnColours;  // as on the way out, for a terminal that ignores the leave
    look += saved_terminal.leave_own_screen;
  }
  on_own_screen = 0;
  Write(look);
}

void TtyTerminal::Reclaim(bool show_own_screen) {
  raw_wanted = 1;
  raw_ = true;
  ::tcsetattr(in_fd_, TCSADRAIN, &saved_terminal.raw);
  std::string look;
  if (std::exchange(released_, false)) {
    // Whatever the outside program left (one killed leaves its scroll region and its pen
    // set): the whole screen scrolls again, with the cursor where it was where the
    // terminal can save it (setting the region homes it), its text kept.
    if (caps_.scroll_region) {
      look = caps_.saves_cursor ? kWholeScreenScrollsHere : kWholeScreenScrolls;
    }
    look += kPenReset;  // after the restore, which brings back the pen saved with the cursor
  }
  if (show_own_screen && !on_own_screen && saved_terminal.enter_own_screen[0] != '\0') {
    look += saved_terminal.enter_own_screen;
    on_own_screen = 1;
  }
  if (!look.empty()) Write(look);
  RequestRedraw();
}

void TtyTerminal::SetCharset(Charset charset) {
  // The handlers read the looks: none may run while they change.
  sigset_t all, before;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &before);
  bool pc_ansi = charset == Charset::kCp437;
  saved_terminal.normal_look = pc_ansi ? kPcAnsiNormalLook : kNormalLook;
  // A PC-ANSI terminal keeps to the one screen it has: the program leaves the other one
  // at once, and the next screen is sent whole on the shell's.
  bool own_screen = !pc_ansi &&
                    caps_.enter_own_screen.size() < sizeof saved_terminal.enter_own_screen &&
                    caps_.leave_own_screen.size() < sizeof saved_terminal.leave_own_screen;
  if (!own_screen && on_own_screen) {
    WriteQuietly(out_fd_, saved_terminal.leave_own_screen);
    on_own_screen = 0;
    RequestRedraw();
  }
  std::string_view enter = own_screen ? std::string_view(caps_.enter_own_screen) : "";
  std::string_view leave = own_screen ? std::string_view(caps_.leave_own_screen) : "";
  enter.copy(saved_terminal.enter_own_screen, enter.size());
  saved_terminal.enter_own_screen[enter.size()] = '\0';
  leave.copy(saved_terminal.leave_own_screen, leave.size());
  saved_terminal.leave_own_screen[leave.size()] = '\0';
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  // A terminal found to show UTF-8 after all takes its own screen now, when it has the keys.
  if (own_screen && raw_ && !on_own_screen) Reclaim();
}

void TtyTerminal::NoteScrollRegion(bool set) { region_set = set ? 1 : 0; }

void TtyTerminal::Restore() {
  if (restored_) return;
  restored_ = true;
  raw_wanted = 0;
  raw_ = false;
  ::tcsetattr(in_fd_, TCSADRAIN, &saved_terminal.normal);
  GiveBack(WriteQuietly);
  on_own_screen = 0;
  for (int sig : kEndingSignals) Arm(sig, SIG_DFL, false);
  for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) Arm(sig, SIG_DFL, false);
  std::signal(SIGPIPE, SIG_DFL);
  ::close(saved_terminal.wake_read);
  ::close(saved_terminal.wake_write);
  saved_terminal.wake_read = saved_terminal.wake_write = -1;
}

}  // namespace talwick
