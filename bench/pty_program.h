// A program on the far side of a pty, and a terminal emulator that shows what it sent:
// for the benchmarks that time real programs the way a sysop's terminal sees them.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talwick::bench {

// A terminal of `rows` x `cols` that takes what the program sends and says what it
// shows, and answers what a terminal answers (the cursor position report), when it
// answers.
class ScreenModel {
 public:
  ScreenModel(bool answers, int rows = 25, int cols = 80);
  ~ScreenModel();
  ScreenModel(const ScreenModel&) = delete;
  ScreenModel& operator=(const ScreenModel&) = delete;

  void Feed(std::string_view bytes);
  // What the terminal answered since the last call.
  std::string TakeAnswer();
  // The text at (row, col), counted from 1, as long as `size` characters.
  std::string TextAt(int row, int col, size_t size) const;
  // A whole row, trailing blanks dropped.
  std::string Row(int row) const;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int cols_;
  bool answers_;
  std::string answer_;
};

class Spawned {
 public:
  // Starts `program` with `args` (argv[0] first) and `env` in `dir`, on a pty of
  // `rows` x `cols` that becomes its controlling terminal. `quit` is typed to end it.
  Spawned(const std::filesystem::path& program, std::vector<std::string> args,
          std::vector<std::string> env, const std::filesystem::path& dir, std::string quit,
          int rows = 25, int cols = 80);
  ~Spawned();
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;

  bool ok() const { return master_ >= 0 && pid_ > 0; }
  pid_t pid() const { return pid_; }

  // What the program sent, waiting at most `timeout_ms`; empty when it sent nothing more.
  std::string Receive(int timeout_ms);
  void Send(std::string_view bytes);

 private:
  // Drains the pty meanwhile, so the program never blocks on a full one.
  bool WaitForExit(int timeout_ms);

  int master_ = -1;
  pid_t pid_ = -1;
  std::string quit_;
};

// A spawned program and the terminal that shows it, answering as terminals do, with the
// bytes the program sent it counted.
class Watched {
 public:
  Watched(const std::filesystem::path& program, std::vector<std::string> args,
          std::vector<std::string> env, const std::filesystem::path& dir, std::string quit,
          int rows = 25, int cols = 80)
      : program_(program, std::move(args), std::move(env), dir, std::move(quit), rows, cols),
        screen_(true, rows, cols) {}

  bool ok() const { return program_.ok(); }
  pid_t pid() const { return program_.pid(); }
  const ScreenModel& screen() const { return screen_; }
  void Send(std::string_view keys) { program_.Send(keys); }

  // Takes in what comes until `done` holds; false when it does not within `limit_ms`.
  bool Until(const std::function<bool()>& done, int limit_ms);
  // Takes in what comes until nothing has come for `quiet_ms`.
  void Settle(int quiet_ms);
  // The bytes the terminal was sent for `keys` until `done` holds and it is quiet again.
  std::optional<double> BytesFor(std::string_view keys, const std::function<bool()>& done,
                                 int quiet_ms, int limit_ms);
  // Whether the program has ended (and waits to be reaped).
  bool Ended() const;

 private:
  void Take(const std::string& bytes);

  Spawned program_;
  ScreenModel screen_;
  size_t received_ = 0;
};

}  // namespace talwick::bench
