// Runs a program in a fresh pseudo terminal and reads its screen through a real terminal
// emulator (libvterm), the way a sysop's terminal would show it. Every wait has a timeout;
// the child is killed when the session ends.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace talwick::testing {

using std::chrono::milliseconds;
inline constexpr milliseconds kDefaultTimeout{5000};

// What a child is started with.
struct PtyOptions {
  std::filesystem::path program;
  std::vector<std::string> args;  // after the program name
  std::filesystem::path dir = ".";
  int rows = 25;
  int cols = 80;
  // The child's whole environment. PATH and the sanitizers' options are copied from
  // ours when present; a value set here wins, and nullopt removes a variable.
  std::map<std::string, std::optional<std::string>> env = {
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
  };
  // The emulator shows code page 437, as a PC-ANSI terminal does: every byte is one
  // character of its own. Otherwise it shows UTF-8.
  bool shows_cp437 = false;
  // The emulator answers what a terminal answers (the cursor position report), after
  // `answer_delay` as over a slow link; otherwise it answers nothing.
  bool answers = true;
  milliseconds answer_delay{0};
};

// A cell's colour as the PC text palette numbers it: 0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 brown, 7 light grey, 8-15 their bright forms.
struct PcColour {
  int fg = 7;
  int bg = 0;
  bool blink = false;
  friend bool operator==(const PcColour&, const PcColour&) = default;
};
std::ostream& operator<<(std::ostream& out, const PcColour& colour);

struct ExitResult {
  bool ended = false;  // false: still running when the wait timed out
  int code = -1;       // the exit status, when it called exit
  int signal = 0;      // the signal that ended it, 0 if none
  std::string Describe() const;
};

struct CursorPos {
  int row = 0;
  int col = 0;
  friend bool operator==(const CursorPos&, const CursorPos&) = default;
};
std::ostream& operator<<(std::ostream& out, const CursorPos& pos);

class PtySession {
 public:
  // Starts the child; throws std::runtime_error when the pty or the fork fails. A
  // program that cannot be executed ends at once with status 127.
  explicit PtySession(const PtyOptions& options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Sends bytes as if typed on the keyboard.
  void Type(std::string_view keys);
  // Sends what the terminal's input queue takes now, without waiting; returns how much.
  size_t TypeSome(std::string_view keys);

  // Reads whatever arrived within `timeout` into the emulator. True if anything came.
  bool Pump(milliseconds timeout);
  // Pumps until `done` holds (checked after each read) or the timeout passes.
  bool WaitUntil(const std::function<bool()>& done, milliseconds timeout = kDefaultTimeout);
  // Waits until `text` stands on the screen from (row, col).
  bool WaitForText(int row, int col, std::string_view text, milliseconds timeout = kDefaultTimeout);
  // Waits until nothing has arrived for `quiet`, at most `timeout` in all.
  bool WaitForQuiet(milliseconds quiet, milliseconds timeout = kDefaultTimeout);

  // The text of `len` cells from (row, col) in UTF-8; empty cells read as blanks.
  std::string CellText(int row, int col, int len = 1) const;
  // A whole row, trailing blanks kept.
  std::string RowText(int row) const;
  PcColour CellColour(int row, int col) const;
  // The cell stands in the terminal's own background, not in a colour set.
  bool OwnBackground(int row, int col) const;
  // The colours text written next would get.
  PcColour Pen() const;
  CursorPos Cursor() const;
  bool CursorVisible() const { return props_.cursor_visible; }
  // The alternate screen is shown; the normal one, with the shell's lines, is kept apart.
  bool AltScreen() const { return props_.alt_screen; }
  // Every row, numbered, with the cursor: for failure messages.
  std::string ScreenText() const;

  // Changes the pty's size; the child gets SIGWINCH.
  void Resize(int rows, int cols);
  // Closes our side of the pty: the child's terminal hangs up.
  void HangUp();

  bool Running();
  // Waits for the child to end and reads the last of its output.
  ExitResult WaitExit(milliseconds timeout = kDefaultTimeout);
  // The terminal's modes as the child left them (or has them now).
  termios Modes() const;
  // Every byte the child wrote to the terminal so far.
  const std::string& Output() const { return output_; }

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  pid_t pid() const { return pid_; }

  // What the emulator tells of its state as it changes.
  struct TermProps {
    bool cursor_visible = true;
    bool alt_screen = false;
  };

 private:
  void Start(const PtyOptions& options);
  void Feed(const char* bytes, size_t len);
  void SendDueAnswers();
  bool ReapNoWait();
  PcColour ToPc(const VTermColor& fg, const VTermColor& bg, bool bold, bool blink,
                bool reverse) const;

  int master_ = -1;
  int slave_ = -1;  // kept open so the modes stay readable after the child ends
  pid_t pid_ = -1;
  std::optional<int> wait_status_;
  int rows_;
  int cols_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  TermProps props_;
  std::string output_;
  bool shows_cp437_;
  bool answers_;
  milliseconds answer_delay_;
  struct Answer {
    std::chrono::steady_clock::time_point due;
    std::string bytes;
  };
  std::vector<Answer> answers_due_;
};

}  // namespace talwick::testing
