#include "viewer/pager.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/charset.h"
#include "console/charset_probe.h"
#include "console/signal_safe_write.h"
#include "viewer/frame.h"
#include "viewer/page_text.h"
#include "viewer/pager_state.h"

namespace talwick {
namespace {

constexpr const char* kRouteFileName = "ROUTE.FD";
// How long the rest of an escape sequence may take before ESC counts as a key alone.
constexpr int kEscapeWaitMs = 50;
constexpr char kRestoreScreen[] = "\x1b[0m\x1b[?25h\x1b[2J\x1b[H";
// PC-ANSI terminals know no cursor visibility sequence (and never lose the cursor).
constexpr char kRestorePcAnsiScreen[] = "\x1b[0m\x1b[2J\x1b[H";

// What the signal handlers need to give the terminal back.
struct termios saved_modes;
volatile sig_atomic_t have_saved_modes = 0;
int saved_in_fd = 0;
int saved_out_fd = 1;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t pc_ansi = 0;

std::string_view RestoreText() {
  return pc_ansi ? std::string_view(kRestorePcAnsiScreen) : std::string_view(kRestoreScreen);
}

void RestoreTerminal() {
  if (have_saved_modes) ::tcsetattr(saved_in_fd, TCSADRAIN, &saved_modes);
  ssize_t ignored = ::write(saved_out_fd, RestoreText().data(), RestoreText().size());
  (void)ignored;
}

// Ends within a moment even when nobody reads the terminal: nothing here waits for the
// output to drain.
void OnEndingSignal(int sig) {
  if (have_saved_modes) ::tcsetattr(saved_in_fd, TCSANOW, &saved_modes);
  WriteWithoutWaiting(saved_out_fd, RestoreText());
  ::_exit(128 + sig);
}

void OnResize(int) { resized = 1; }

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return *a == *b;
}

// The route file of the current directory under any spelling, the exact one first.
std::optional<std::string> FindRouteFile() {
  if (::access(kRouteFileName, F_OK) == 0) return kRouteFileName;
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = ::readdir(dir)) {
    if (SameNameIgnoringCase(entry->d_name, kRouteFileName)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// The whole file; nothing when it cannot be read (`why` says why). Only a regular file
// (or a link to one) is read: the open never waits, on a FIFO say.
std::optional<std::string> ReadFile(const std::string& name, std::string& why) {
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    why = "not a regular file";
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// The tty on the viewer's descriptors for as long as it runs: keys one by one without
// echo, signals still typed as signals, and everything given back on every way out.
class PagerTerminal {
 public:
  PagerTerminal(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {
    saved_in_fd = in_fd;
    saved_out_fd = out_fd;
    struct sigaction ending {};
    ending.sa_handler = OnEndingSignal;
    sigemptyset(&ending.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(sig, &ending, nullptr);
    // A resize is taken only while waiting for a key, so it never cuts a write short.
    struct sigaction resize {};
    resize.sa_handler = OnResize;
    sigemptyset(&resize.sa_mask);
    ::sigaction(SIGWINCH, &resize, nullptr);
    sigset_t winch;
    sigemptyset(&winch);
    sigaddset(&winch, SIGWINCH);
    ::sigprocmask(SIG_BLOCK, &winch, &mask_before_);
    wait_mask_ = mask_before_;
    sigdelset(&wait_mask_, SIGWINCH);

    struct termios modes {};
    if (::tcgetattr(in_fd, &modes) == 0) {
      saved_modes = modes;
      have_saved_modes = 1;
      modes.c_lflag &= ~(ICANON | ECHO | IEXTEN);
      modes.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR);
      modes.c_cc[VMIN] = 1;
      modes.c_cc[VTIME] = 0;
      // A suspended viewer would leave the terminal to its caller in this mode.
      modes.c_cc[VSUSP] = _POSIX_VDISABLE;
      ::tcsetattr(in_fd, TCSADRAIN, &modes);
    }
  }
  ~PagerTerminal() {
    RestoreTerminal();
    ::sigprocmask(SIG_SETMASK, &mask_before_, nullptr);
  }
  PagerTerminal(const PagerTerminal&) = delete;
  PagerTerminal& operator=(const PagerTerminal&) = delete;

  // False once the terminal can no longer be written.
  bool Write(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::write(out_fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // Rows and columns; 24 by 80 when the terminal does not say.
  std::pair<int, int> Size() const {
    struct winsize size {};
    for (int fd : {out_fd_, in_fd_}) {
      if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        return {size.ws_row, size.ws_col};
      }
    }
    return {24, 80};
  }

  enum class Wait { kBytes, kTimeout, kResized, kEnded };
  // Waits for typed bytes (appended to `bytes`), at most `timeout_ms` (negative: for ever).
  Wait Read(int timeout_ms, std::string& bytes) {
    for (;;) {
      if (resized) {
        resized = 0;
        return Wait::kResized;
      }
      pollfd input{in_fd_, POLLIN, 0};
      timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
      int ready = ::ppoll(&input, 1, timeout_ms < 0 ? nullptr : &limit, &wait_mask_);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return Wait::kEnded;
      if (ready == 0) return Wait::kTimeout;
      char buffer[256];
      ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return Wait::kEnded;  // end of input or the terminal gone
      bytes.append(buffer, static_cast<size_t>(n));
      return Wait::kBytes;
    }
  }

 private:
  int in_fd_;
  int out_fd_;
  sigset_t mask_before_;
  sigset_t wait_mask_;
};

// Shows one line and waits for any key.
void ShowMessage(PagerTerminal& terminal, const std::string& message) {
  if (!terminal.Write("\x1b[0m\x1b[2J\x1b[H" + message + " Press any key.")) return;
  std::string bytes;
  while (terminal.Read(-1, bytes) == PagerTerminal::Wait::kResized) {
  }
}

// The viewer's tty as the console's character set question needs it.
class ProbeTerminal : public Terminal {
 public:
  explicit ProbeTerminal(PagerTerminal& terminal) : terminal_(terminal) {}
  std::string Read(int timeout_ms) override {
    std::string bytes;
    PagerTerminal::Wait wait = terminal_.Read(timeout_ms, bytes);
    if (wait == PagerTerminal::Wait::kEnded) throw TerminalLost("input ended");
    resized_ = resized_ || wait == PagerTerminal::Wait::kResized;
    return bytes;
  }
  void Write(std::string_view bytes) override {
    if (!terminal_.Write(bytes)) throw TerminalLost("output failed");
  }
  TerminalSize Size() override {
    auto [rows, cols] = terminal_.Size();
    return {rows, cols};
  }
  bool TakeRedrawRequest() override { return std::exchange(resized_, false); }
  void Release() override {}
  void Reclaim() override {}

 private:
  PagerTerminal& terminal_;
  bool resized_ = false;
};

// `typed`: what came while the character set was asked, the first keys.
void Page(PagerTerminal& terminal, PagerState& state, Charset charset, std::string_view typed) {
  PagerKeyReader reader(charset);
  std::vector<PagerKey> first;
  reader.Feed(typed, first);
  for (const PagerKey& key : first) {
    ApplyPagerKey(state, key);
    if (state.mode == PagerState::Mode::kDone) return;
  }
  if (!terminal.Write("\x1b[0m\x1b[2J" + RenderPagerFrame(state, charset))) return;
  while (state.mode != PagerState::Mode::kDone) {
    std::string bytes;
    std::vector<PagerKey> keys;
    switch (terminal.Read(reader.Pending() ? kEscapeWaitMs : -1, bytes)) {
      case PagerTerminal::Wait::kEnded:
        return;
      case PagerTerminal::Wait::kResized: {
        auto [rows, cols] = terminal.Size();
        ResizePager(state, rows, cols);
        if (!terminal.Write("\x1b[0m\x1b[2J")) return;
        break;
      }
      case PagerTerminal::Wait::kTimeout:
        reader.Flush(keys);
        break;
      case PagerTerminal::Wait::kBytes:
        reader.Feed(bytes, keys);
        break;
    }
    for (const PagerKey& key : keys) {
      ApplyPagerKey(state, key);
      if (state.mode == PagerState::Mode::kDone) return;
    }
    if (!terminal.Write(RenderPagerFrame(state, charset))) return;
  }
}

}  // namespace

int RunPager(int in_fd, int out_fd) {
  pc_ansi = CharsetFromEnvironment() == Charset::kCp437;
  PagerTerminal terminal(in_fd, out_fd);
  ProbeTerminal probe(terminal);
  CharsetChoice choice;
  try {
    choice = ChooseTerminalCharset(probe);
  } catch (const TerminalLost&) {
    return 0;
  }
  Charset charset = choice.charset;
  pc_ansi = charset == Charset::kCp437;
  std::optional<std::string> name = FindRouteFile();
  if (!name) {
    ShowMessage(terminal, std::string("No ") + kRouteFileName + " in this directory.");
    return 0;
  }
  std::string why;
  std::optional<std::string> bytes = ReadFile(*name, why);
  if (!bytes) {
    ShowMessage(terminal, "Cannot read " + *name + ": " + why + ".");
    return 0;
  }
  auto [rows, cols] = terminal.Size();
  PagerState state = MakePagerState(*name, SplitTextLines(*bytes), rows, cols);
  Page(terminal, state, charset, choice.typed);
  return 0;
}

}  // namespace talwick
