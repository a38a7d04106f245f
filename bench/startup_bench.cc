// Start-up to the first menu frame on screen: the real talwick binary, spawned on a pty
// in a directory with a TALWICK.CFG, timed until a terminal fed with what it sent shows
// the menu's last overlay item.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

#include "fixtures.h"

extern char** environ;

namespace talwick::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWaitLimitMs = 5000;
// Row 9, column 35: the last of the overlay items the menu writes over its picture.
constexpr int kLastItemRow = 9;
constexpr int kLastItemCol = 35;
constexpr std::string_view kLastItem = "{V}iew ROUTE.FD";

// A 25x80 terminal that takes what the program sends and says what it shows, and
// answers what a terminal answers (the cursor position report), when it answers.
class ScreenModel {
 public:
  explicit ScreenModel(bool answers) : vt_(vterm_new(25, 80)), answers_(answers) {
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(
        vt_,
        [](const char* bytes, size_t len, void* user) {
          auto* model = static_cast<ScreenModel*>(user);
          if (model->answers_) model->answer_.append(bytes, len);
        },
        this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~ScreenModel() { vterm_free(vt_); }
  ScreenModel(const ScreenModel&) = delete;
  ScreenModel& operator=(const ScreenModel&) = delete;

  void Feed(const char* bytes, size_t size) { vterm_input_write(vt_, bytes, size); }
  // What the terminal answered since the last call.
  std::string TakeAnswer() { return std::exchange(answer_, {}); }

  // The text at (row, col), counted from 1, as long as `size` characters.
  std::string TextAt(int row, int col, size_t size) const {
    VTermRect rect{row - 1, row, col - 1, col - 1 + static_cast<int>(size)};
    std::string text(size * 4, '\0');
    text.resize(vterm_screen_get_text(screen_, text.data(), text.size(), rect));
    return text;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  bool answers_;
  std::string answer_;
};

// The program on the far side of a pty.
class Spawned {
 public:
  Spawned(const std::filesystem::path& dir) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    int slave = -1;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    std::string slave_name = ::ptsname(master_);
    ::close(slave);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    // Opened after the new session begins, the pty becomes the controlling terminal.
    posix_spawn_file_actions_addopen(&actions, 0, slave_name.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    char* argv[] = {const_cast<char*>("talwick"), nullptr};
    char* envp[] = {const_cast<char*>("TERM=xterm-256color"), const_cast<char*>("LANG=C.UTF-8"),
                    const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
    if (posix_spawn(&pid_, TALWICK_BINARY, &actions, &attr, argv, envp) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }

  ~Spawned() {
    if (pid_ > 0) {
      Send("Q\r");
      if (!WaitForExit(2000)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
      }
    }
    if (master_ >= 0) ::close(master_);
  }

  bool ok() const { return master_ >= 0 && pid_ > 0; }

  // What the program sent, waiting at most `timeout_ms`; empty when it sent nothing more.
  std::string Receive(int timeout_ms) {
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, timeout_ms) <= 0) return {};
    char buffer[65536];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }

  void Send(std::string_view bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }

 private:
  // Drains the pty meanwhile, so the program never blocks on a full one.
  bool WaitForExit(int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < deadline) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return true;
      Receive(5);
    }
    return false;
  }

  int master_ = -1;
  pid_t pid_ = -1;
};

// Argument 1: the terminal answers the character set question, as terminals do; 0: it
// answers nothing, and the program waits for the answer as long as it ever does.
void StartUpToMenu(benchmark::State& state) {
  bool answers = state.range(0) != 0;
  ScratchDir dir;
  WriteFileOrDie(dir.path() / "TALWICK.CFG", "1:234/56789\r\nThe Benchmark Board\r\nSam Sysop\r\n");
  size_t first_frame_bytes = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    Spawned program(dir.path());
    if (!program.ok()) {
      state.SkipWithError("cannot spawn talwick on a pty");
      return;
    }
    ScreenModel screen(answers);
    size_t received = 0;
    bool shown = false;
    while (!shown) {
      std::string bytes = program.Receive(kWaitLimitMs);
      if (bytes.empty()) break;
      received += bytes.size();
      screen.Feed(bytes.data(), bytes.size());
      if (std::string answer = screen.TakeAnswer(); !answer.empty()) program.Send(answer);
      shown = screen.TextAt(kLastItemRow, kLastItemCol, kLastItem.size()) == kLastItem;
    }
    auto seen = Clock::now();
    if (!shown) {
      state.SkipWithError("the menu never showed its last item");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(seen - start).count());
    // The rest of the first frame, if the pty handed it over in more than one read.
    for (std::string more = program.Receive(20); !more.empty(); more = program.Receive(20)) {
      received += more.size();
    }
    first_frame_bytes = received;
  }
  state.counters["pty_first_frame_bytes"] = static_cast<double>(first_frame_bytes);
}
BENCHMARK(StartUpToMenu)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace talwick::bench
