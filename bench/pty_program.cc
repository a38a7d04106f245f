/*
 * Runs a real program on a pty and shows its output on a libvterm screen, so that a benchmark can
 * type keys, wait for a screen condition and count bytes. Spawned owns the process and the master
 * side, ScreenModel the emulated terminal. Watched joins them: bytes go from Receive to Take,
 * which counts them, feeds the screen and sends the terminal's answers back. Nothing reads in the
 * background, so output reaches the screen only during Until, Settle or BytesFor.
 */
#include "pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <utility>

namespace talwick::bench {

using Clock = std::chrono::steady_clock;

ScreenModel::ScreenModel(bool answers, int rows, int cols)
    : vt_(vterm_new(rows, cols)), cols_(cols), answers_(answers) {
  vterm_set_utf8(vt_, 1);
  // libvterm calls this from within Feed when the emulated terminal has something to reply. The
  // reply waits in answer_ until TakeAnswer empties it, or is dropped when answers_ is false.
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

ScreenModel::~ScreenModel() { vterm_free(vt_); }

void ScreenModel::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::string ScreenModel::TakeAnswer() { return std::exchange(answer_, {}); }

std::string ScreenModel::TextAt(int row, int col, size_t size) const {
  // libvterm counts from 0 and leaves out the end row and column: row 3, col 5, size 4 becomes
  // rows 2 to 3, columns 4 to 8.
  VTermRect rect{row - 1, row, col - 1, col - 1 + static_cast<int>(size)};
  std::string text(size * 4, '\0');
  text.resize(vterm_screen_get_text(screen_, text.data(), text.size(), rect));
  return text;
}

std::string ScreenModel::Row(int row) const {
  std::string text = TextAt(row, 1, static_cast<size_t>(cols_));
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

Spawned::Spawned(const std::filesystem::path& program, std::vector<std::string> args,
                 std::vector<std::string> env, const std::filesystem::path& dir, std::string quit,
                 int rows, int cols)
    : quit_(std::move(quit)) {
  struct winsize size {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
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
  // These point into args and env, which must therefore outlive the posix_spawn call.
  std::vector<char*> argv, envp;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  if (posix_spawn(&pid_, program.c_str(), &actions, &attr, argv.data(), envp.data()) != 0) {
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
}

Spawned::~Spawned() {
  if (pid_ > 0) {
    // WaitForExit reaps a program that ends in time, so the kill and the blocking wait are left
    // for one that outlasts two seconds.
    Send(quit_);
    if (!WaitForExit(2000)) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  if (master_ >= 0) ::close(master_);
}

// A timeout, a hang-up and a read error all give an empty string, so the result does not tell a
// quiet program from an ended one.
std::string Spawned::Receive(int timeout_ms) {
  pollfd fd{master_, POLLIN, 0};
  if (::poll(&fd, 1, timeout_ms) <= 0) return {};
  char buffer[65536];
  ssize_t n = ::read(master_, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

void Spawned::Send(std::string_view bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }

bool Spawned::WaitForExit(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Clock::now() < deadline) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return true;
    Receive(5);
  }
  return false;
}

bool Watched::Until(const std::function<bool()>& done, int limit_ms) {
  auto give_up = Clock::now() + std::chrono::milliseconds(limit_ms);
  while (!done()) {
    if (Clock::now() > give_up) return false;
    Take(program_.Receive(100));
  }
  return true;
}

void Watched::Settle(int quiet_ms) {
  for (std::string bytes = program_.Receive(quiet_ms); !bytes.empty();
       bytes = program_.Receive(quiet_ms)) {
    Take(bytes);
  }
}

std::optional<double> Watched::BytesFor(std::string_view keys, const std::function<bool()>& done,
                                        int quiet_ms, int limit_ms) {
  // What is still arriving from earlier keys is taken in first, or it would be counted here.
  Settle(quiet_ms);
  size_t before = received_;
  program_.Send(keys);
  if (!Until(done, limit_ms)) return std::nullopt;
  Settle(quiet_ms);
  return static_cast<double>(received_ - before);
}

bool Watched::Ended() const {
  std::ifstream stat("/proc/" + std::to_string(program_.pid()) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The name in parentheses may hold a ')' itself, so the last one is sought; the state letter
  // follows it. No stat line at all also counts as ended.
  size_t end = line.rfind(')');
  return end == std::string::npos || line.compare(end, 3, ") Z") == 0;
}

void Watched::Take(const std::string& bytes) {
  received_ += bytes.size();
  screen_.Feed(bytes);
  if (std::string answer = screen_.TakeAnswer(); !answer.empty()) program_.Send(answer);
}

}  // namespace talwick::bench
