// The real program inside the terminal multiplexers sysops reach their node through:
// tmux alone, and GNU screen (which erases in the terminal's own background) inside
// tmux. Every cell's character and colours, read back from tmux, are the same in both;
// and the shell's lines are back after the program ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command_run.h"
#include "e2e_support.h"

namespace talwick::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Whether a process of the machine has its current directory at or under `dir`.
bool AnyProcessWorksIn(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code gone;
    fs::path cwd = fs::read_symlink(it->path() / "cwd", gone);
    if (gone) continue;
    auto [at, _] = std::mismatch(dir.begin(), dir.end(), cwd.begin(), cwd.end());
    if (at == dir.end()) return true;
  }
  return false;
}

// Control bytes made readable, for failure messages.
std::string Visible(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\x1b') {
      out += "\\e";
    } else {
      out += c;
    }
  }
  return out;
}

// The rendition `capture-pane -e` has set so far: it carries on from one row to the next.
struct CapturePen {
  std::string fg = "39", bg = "49";
  bool bold = false, reverse = false;
};

// What a row of `capture-pane -e` looks like, cell by cell: each character with its
// colours, where a blank shows its background alone (the foreground of a blank cannot be
// seen, and the two multiplexers keep it differently). `pen` is what the rows above left.
std::vector<std::string> Looks(const std::string& row, CapturePen& pen) {
  std::vector<std::string> cells;
  std::string& fg = pen.fg;
  std::string& bg = pen.bg;
  bool& bold = pen.bold;
  bool& reverse = pen.reverse;
  for (size_t i = 0; i < row.size();) {
    if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
      size_t end = row.find('m', i);
      if (end == std::string::npos) break;
      std::stringstream codes(row.substr(i + 2, end - i - 2));
      std::vector<std::string> parts;
      for (std::string code; std::getline(codes, code, ';');) parts.push_back(code);
      if (parts.empty()) parts.push_back("0");
      for (size_t k = 0; k < parts.size(); ++k) {
        const std::string& code = parts[k];
        int n = code.empty() ? 0 : std::atoi(code.c_str());
        if ((n == 38 || n == 48) && k + 2 < parts.size() && parts[k + 1] == "5") {
          (n == 38 ? fg : bg) = "5;" + parts[k + 2];
          k += 2;
        } else if (n == 0) {
          fg = "39", bg = "49", bold = reverse = false;
        } else if (n == 1) {
          bold = true;
        } else if (n == 22) {
          bold = false;
        } else if (n == 7) {
          reverse = true;
        } else if (n == 27) {
          reverse = false;
        } else if ((n >= 30 && n <= 39) || (n >= 90 && n <= 97)) {
          fg = code;
        } else if ((n >= 40 && n <= 49) || (n >= 100 && n <= 107)) {
          bg = code;
        }
      }
      i = end + 1;
      continue;
    }
    size_t length = 1;
    while (i + length < row.size() &&
           (static_cast<unsigned char>(row[i + length]) & 0xC0) == 0x80) {
      ++length;
    }
    std::string glyph = row.substr(i, length);
    i += length;
    const std::string& shown_bg = reverse ? fg : bg;
    if (glyph == " ") {
      cells.push_back("blank on " + shown_bg);
    } else {
      cells.push_back(glyph + " in " + (reverse ? bg : fg) + (bold ? " bold" : "") + " on " +
                      shown_bg);
    }
  }
  // Blanks at the end that tmux leaves out are blanks in the default background.
  while (!cells.empty() && cells.back() == "blank on 49") cells.pop_back();
  return cells;
}

// A tmux server of the test's own: its socket, configuration, home and screen's
// directory all in the test's directory, so nothing of the machine's is read or touched.
class MultiplexerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("tmux")) GTEST_SKIP() << "tmux is missing (Debian package tmux)";
    WriteFile(File("TALWICK.CFG"), kConfig);
    fs::create_directory(File("home"));
    fs::create_directory(File("screens"));
    ::chmod(File("screens").c_str(), 0700);  // screen wants its directory private
    // No status line: the pane is the whole 80x25 window. A pane whose program ended
    // stays, so what it left can be read.
    WriteFile(File("tmux.conf"), "set -g status off\nset -g remain-on-exit on\n");
    // screen as it comes, without back colour erase; it ends with the pane.
    WriteFile(File("screenrc"), "startup_message off\nautodetach off\ndefbce off\n");
  }
  void TearDown() override {
    if (!started_) return;
    Tmux({"kill-server"});
    // The panes' programs end on the hangup in their own time, and one may still take the
    // directory's lock on its way out: the directory is removed only once they are gone.
    EXPECT_TRUE(WaitFor([&] { return !AnyProcessWorksIn(dir_.path()); }))
        << "a program of the test's panes still runs";
  }

  fs::path File(const std::string& name) const { return dir_.path() / name; }

  CommandRun Tmux(std::vector<std::string> args) {
    std::vector<std::string> argv = {"tmux", "-S", File("tmux.sock").string(), "-f",
                                     File("tmux.conf").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(dir_.path(), argv,
                      {"HOME=" + File("home").string(), "LANG=C.UTF-8", "TERM=xterm-256color",
                       "TMUX_TMPDIR=" + dir_.path().string(),
                       "SCREENDIR=" + File("screens").string(), "SYSSCREENRC=/dev/null"});
  }

  // A window of its own, 80x25, running the shell command `command` in the test's
  // directory.
  void StartPane(const std::string& name, const std::string& command) {
    CommandRun run = Tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", name, command});
    started_ = true;
    ASSERT_EQ(run.status, 0) << run.err;
  }

  // The pane's rows; with `colours`, every change of colour written in as SGR; with
  // `history`, the lines scrolled off the top before them (tmux moves a line there when
  // the alternate screen is left, at times).
  std::string Capture(const std::string& name, bool colours = true, bool history = false) {
    std::vector<std::string> args = {"capture-pane", "-p", "-t", name};
    if (colours) args.push_back("-e");
    if (history) args.insert(args.end(), {"-S", "-"});
    return Tmux(args).out;
  }

  bool WaitFor(const std::function<bool()>& done) {
    for (auto deadline = Clock::now() + std::chrono::seconds(10); Clock::now() < deadline;) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }
  bool WaitForText(const std::string& name, const std::string& text) {
    return WaitFor([&] { return Capture(name, false).find(text) != std::string::npos; });
  }

  void Type(const std::string& name, const std::string& keys) {
    ASSERT_EQ(Tmux({"send-keys", "-t", name, "-l", keys}).status, 0);
    ASSERT_EQ(Tmux({"send-keys", "-t", name, "Enter"}).status, 0);
  }

  ScratchDir dir_;
  bool started_ = false;
};

// Each screen of a walk through the program, in tmux alone and in screen inside tmux.
TEST_F(MultiplexerTest, ScreenWithoutBackColourEraseShowsEveryCellAsTmuxDoes) {
  if (!OnPath("screen")) GTEST_SKIP() << "GNU screen is missing (Debian package screen)";
  // tmux erases in colour, but its capture leaves the erased cells at the end of a row out,
  // whatever their background: talwick sends them as blanks there too, to be compared.
  StartPane("alone", std::string("TALWICK_BCE=0 exec ") + TALWICK_BINARY);
  StartPane("screen", "exec screen -c " + File("screenrc").string() + " " + TALWICK_BINARY);
  struct Step {
    const char* name;
    const char* keys;  // typed before, then Enter; none for the first
    const char* shows;
  };
  const Step steps[] = {
      {"the menu", nullptr, "}dd a Node"},
      {"a dialog", "m", "] to Make The file"},
      {"the Done! screen", "y", "Done!....."},
      {"the viewer", "v", "ROUTE.FD"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (const char* pane : {"alone", "screen"}) {
      if (step.keys != nullptr) Type(pane, step.keys);
    }
    for (const char* pane : {"alone", "screen"}) {
      ASSERT_TRUE(WaitForText(pane, step.shows)) << pane << ":\n" << Capture(pane, false);
    }
    // Both panes showing the step and quiet: alike in two captures a moment apart (long
    // enough for screen, which passes its output on to tmux a little later, on a busy machine).
    std::string alone, in_screen;
    ASSERT_TRUE(WaitFor([&] {
      std::string alone_before = Capture("alone");
      std::string screen_before = Capture("screen");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      alone = Capture("alone");
      in_screen = Capture("screen");
      return alone == alone_before && in_screen == screen_before &&
             alone.find(step.shows) != std::string::npos &&
             in_screen.find(step.shows) != std::string::npos;
    })) << Visible(alone)
        << "\n"
        << Visible(in_screen);
    std::stringstream a(alone), b(in_screen);
    std::string row_a, row_b;
    CapturePen pen_a, pen_b;
    for (int row = 1; std::getline(a, row_a) && std::getline(b, row_b); ++row) {
      EXPECT_EQ(Looks(row_a, pen_a), Looks(row_b, pen_b))
          << "row " << row << ", tmux alone first:\n"
          << Visible(row_a) << "\n"
          << Visible(row_b);
    }
  }
  for (const char* pane : {"alone", "screen"}) Type(pane, "q");
}

// The sysop's shell lines stand where they were once the program has ended: it showed
// itself on the screen the terminal keeps apart.
TEST_F(MultiplexerTest, TheShellsLinesAreBackAfterQuit) {
  StartPane("shell", std::string("printf 'sysop@bbs:~$ ls\\nNODE.DAT ROUTE.FD\\n'; ") +
                         TALWICK_BINARY + "; echo \"talwick ended with $?\"");
  ASSERT_TRUE(WaitForText("shell", "{A}dd a Node")) << Capture("shell", false);
  EXPECT_EQ(Capture("shell", false).find("NODE.DAT ROUTE.FD"), std::string::npos)
      << "the program stands on the shell's screen";
  Type("shell", "q");
  ASSERT_TRUE(WaitForText("shell", "talwick ended with 0")) << Capture("shell", false);
  std::string shown = Capture("shell", false, /*history=*/true);
  EXPECT_EQ(shown.rfind("sysop@bbs:~$ ls\nNODE.DAT ROUTE.FD\ntalwick ended with 0\n", 0), 0u)
      << shown;
  std::string coloured = Capture("shell", true, /*history=*/true);
  EXPECT_EQ(coloured.find("\x1b[4"), std::string::npos)
      << "a background left behind: " << Visible(coloured);
}

// tmux erases in the background colour set (back colour erase), though its terminfo
// entries do not say so: what talwick takes TERM=tmux* to do. The whole screen, the rest
// of a line and a count of characters, each erased in a colour, show it.
TEST_F(MultiplexerTest, TmuxErasesInTheBackgroundSet) {
  StartPane("erase",
            "printf '\\033[41m\\033[2J\\033[1;5HA\\033[2;1H\\033[44mB\\033[K\\033[0m\\033[2;8HC"
            "\\033[3;1H\\033[42m\\033[3X\\033[0m\\033[3;5HD'; exec sleep 60");
  ASSERT_TRUE(WaitForText("erase", "D")) << Capture("erase", false);
  std::stringstream rows(Capture("erase"));
  CapturePen pen;
  std::vector<std::vector<std::string>> looks;
  for (std::string row; looks.size() < 3 && std::getline(rows, row);) {
    looks.push_back(Looks(row, pen));
  }
  ASSERT_EQ(looks.size(), 3u);
  EXPECT_EQ(looks[0][0], "blank on 41") << "the display erased in red";
  EXPECT_EQ(looks[1][3], "blank on 44") << "the rest of the line erased in blue";
  EXPECT_EQ(looks[2][1], "blank on 42") << "three characters erased in green";
}

// GNU screen as Debian installs it (altscreen off) ignores the leave of the alternate
// screen; with altscreen on it keeps one. Either way, after every way out (Q, the trap, a
// signal, Ctrl-Z at the menu and in the viewer) the pane shows the shell's lines, not the
// program's picture: the program clears in the terminal's own colours before it leaves.
TEST_F(MultiplexerTest, EveryWayOutLeavesTheShellNotThePictureInScreen) {
  if (!OnPath("screen")) GTEST_SKIP() << "GNU screen is missing (Debian package screen)";
  fs::create_directory(File("broken"));  // an empty TALWICK.CFG: the trap
  WriteFile(File("broken/TALWICK.CFG"), "");
  WriteFile(File("ROUTE.FD"), ";A route file\r\nSend-to 1:2/3\r\n");
  enum class How { kKeys, kSignal, kSuspend };
  struct Way {
    const char* name;
    const char* dir;
    const char* before;  // typed, then Enter, to come to the way out
    const char* shows;   // once there
    How how;
    const char* keys = nullptr;  // kKeys: typed, then Enter
  };
  const Way ways[] = {
      {"Q", ".", nullptr, "}dd a Node", How::kKeys, "q"},
      {"the trap", "broken", nullptr, "Hit Space Bar", How::kKeys, " "},
      {"a terminate signal", ".", nullptr, "}dd a Node", How::kSignal},
      {"Ctrl-Z at the menu", ".", nullptr, "}dd a Node", How::kSuspend},
      {"Ctrl-Z in the viewer", ".", "v", "ROUTE.FD  line ", How::kSuspend},
  };
  int pane = 0;
  for (bool altscreen : {false, true}) {
    WriteFile(File("screenrc"), std::string("startup_message off\nautodetach off\naltscreen ") +
                                    (altscreen ? "on" : "off") + "\n");
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(way.name) + (altscreen ? ", altscreen on" : ", altscreen off"));
      std::string name = "way" + std::to_string(++pane);
      fs::path pid_file = File(name + ".pid");
      // Ctrl-Z needs a shell with job control in front of the program.
      std::string program = way.how == How::kSuspend
                                ? std::string(JOB_SHELL_BINARY) + " " + TALWICK_BINARY
                                : std::string(TALWICK_BINARY);
      WriteFile(File(name + ".sh"), "cd '" + File(way.dir).string() +
                                        "'\nprintf 'sysop@bbs:~$\\n'\nsh -c 'echo $$ > " +
                                        pid_file.string() + "; exec " + program +
                                        "'\necho talwick ended\nexec sleep 60\n");
      StartPane(name, "exec screen -c " + File("screenrc").string() + " sh " +
                          File(name + ".sh").string());
      if (way.before != nullptr) {
        ASSERT_TRUE(WaitForText(name, "}dd a Node")) << Capture(name, false);
        Type(name, way.before);
      }
      ASSERT_TRUE(WaitForText(name, way.shows)) << Capture(name, false);
      if (way.how == How::kKeys) {
        Type(name, way.keys);
      } else if (way.how == How::kSignal) {
        std::string pid;
        std::ifstream(pid_file) >> pid;
        ASSERT_FALSE(pid.empty());
        ASSERT_EQ(::kill(std::stoi(pid), SIGTERM), 0);
      } else if (way.how == How::kSuspend) {
        ASSERT_EQ(Tmux({"send-keys", "-t", name, "C-z"}).status, 0);
      }
      const char* pictures[] = {"}dd a Node", "Hit Space Bar", "ROUTE.FD  line ", "\u2591"};
      auto gone = [&] {
        std::string shown = Capture(name, false);
        for (const char* picture : pictures) {
          if (shown.find(picture) != std::string::npos) return false;
        }
        return way.how == How::kSuspend || shown.find("talwick ended") != std::string::npos;
      };
      EXPECT_TRUE(WaitFor(gone)) << Capture(name, false);
      // With its alternate screen, screen brings the shell's lines back; without it they
      // went with the clear.
      std::string shown = Capture(name, false);
      EXPECT_EQ(shown.find("sysop@bbs:~$") != std::string::npos, altscreen) << shown;
    }
  }
}

}  // namespace
}  // namespace talwick::testing
