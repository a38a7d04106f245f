#include "console/terminal_capabilities.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "base/scratch_dir_test_support.h"

namespace talwick {
namespace {

// The types every Debian system has (ncurses-base is essential), as the database says;
// the erasing, inserting and scrolling sequences only where the entry has them.
TEST(TerminalCapabilitiesTest, TheDatabaseDecides) {
  struct Case {
    const char* term;
    bool shows_screens;
    bool erases_in_colour;
    bool own_screen;
    bool scroll_region;
    bool erase_char_count;
    bool insert_char;
    bool insert_delete_lines;
    bool wrap_off;
    bool waits_at_margin;
  };
  const Case cases[] = {
      {"xterm-256color", true, true, true, true, true, true, true, true, true},
      // GNU screen erases in the terminal's own background and knows no ECH.
      {"screen", true, false, true, true, false, true, true, false, true},
      {"screen-bce", true, true, true, true, false, true, true, false, true},
      // tmux erases in the background set, whatever its entries say.
      {"tmux", true, true, true, true, false, true, true, false, true},
      {"tmux-256color", true, true, true, true, false, true, true, false, true},
      {"rxvt", true, true, true, true, false, true, true, false, true},
      {"linux", true, true, false, true, true, true, true, true, true},
      {"vt100", true, false, false, true, false, false, false, true, true},
      {"ansi", true, false, false, false, true, true, true, false, false},
      {"dumb", false, false, false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TerminalCapabilities caps = CapabilitiesOf(c.term);
    EXPECT_EQ(caps.shows_screens, c.shows_screens);
    EXPECT_EQ(caps.erases_in_colour, c.erases_in_colour);
    EXPECT_EQ(!caps.enter_own_screen.empty(), c.own_screen);
    EXPECT_EQ(!caps.leave_own_screen.empty(), c.own_screen);
    EXPECT_EQ(caps.scroll_region, c.scroll_region);
    EXPECT_EQ(caps.erase_char_count, c.erase_char_count);
    EXPECT_EQ(caps.insert_char, c.insert_char);
    EXPECT_EQ(caps.insert_delete_lines, c.insert_delete_lines);
    EXPECT_EQ(caps.wrap_off, c.wrap_off);
    EXPECT_EQ(caps.waits_at_margin, c.waits_at_margin);
    EXPECT_EQ(caps.erase_display, c.shows_screens);
    EXPECT_EQ(caps.erase_line, c.shows_screens);
  }
  EXPECT_EQ(CapabilitiesOf("screen").enter_own_screen, "\x1b[?1049h");
  EXPECT_EQ(CapabilitiesOf("screen").leave_own_screen, "\x1b[?1049l");
  EXPECT_EQ(CapabilitiesOf("xterm").index, "\n");
  EXPECT_EQ(CapabilitiesOf("vt220").index,
            "\x1b"
            "D");
  EXPECT_EQ(CapabilitiesOf("vt100").reverse_index,
            "\x1b"
            "M")
      << "without its padding";
  EXPECT_EQ(CapabilitiesOf("ansi").reverse_index, "");
  EXPECT_TRUE(CapabilitiesOf("vt100").saves_cursor);
  EXPECT_TRUE(CapabilitiesOf("screen").saves_cursor);
}

// The sysop's setting decides back colour erase on any terminal; anything but 0 or 1 is
// no word on it.
TEST(TerminalCapabilitiesTest, TheBceSettingOverridesTheDatabase) {
  struct Case {
    const char* term;
    const char* bce;
    bool erases_in_colour;
  };
  const Case cases[] = {
      {"tmux", "0", false},
      {"screen", "1", true},
      {"xterm-256color", "0", false},
      {"screen", "yes", false},
      {"screen", "", false},
      {"tmux", nullptr, true},
      {"no-such-terminal-type", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + (c.bce == nullptr ? "(unset)" : c.bce));
    EXPECT_EQ(CapabilitiesOf(c.term, c.bce).erases_in_colour, c.erases_in_colour);
  }
}

// Unknown to the database, unset or empty: a PC-ANSI terminal, the least an ANSI terminal
// does.
TEST(TerminalCapabilitiesTest, AnUnknownTypeIsAPcAnsiTerminal) {
  for (const char* term : {"no-such-terminal-type", "", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(term == nullptr ? "unset" : term);
    EXPECT_EQ(CapabilitiesOf(term), PcAnsiCapabilities());
  }
  TerminalCapabilities pc_ansi = PcAnsiCapabilities();
  EXPECT_TRUE(pc_ansi.shows_screens && pc_ansi.erases_in_colour && pc_ansi.erase_display &&
              pc_ansi.erase_line);
  EXPECT_FALSE(pc_ansi.erase_char_count || pc_ansi.insert_char || pc_ansi.insert_delete_lines ||
               pc_ansi.scroll_region || pc_ansi.wrap_off || pc_ansi.waits_at_margin);
}

// Types of a database of the test's own, compiled by tic (ncurses-bin is essential too).
class OwnTerminfoTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    std::ofstream(dir_ / "types.src")
        << "talwick-hardcopy|prints on paper,\n  hc, cols#80,\n"
           "talwick-nocup|no cursor addressing,\n  cols#80, lines#25, clear=\\E[2J,\n"
           "talwick-padded|an alternate screen with padding,\n  bce, cup=\\E[%i%p1%d;%p2%dH,\n"
           "  smcup=\\E[?1049h$<5>, rmcup=$<2/>\\E[?1049l,\n"
           "talwick-half|an enter without a leave,\n  cup=\\E[%i%p1%d;%p2%dH, smcup=\\E[?47h,\n"
           "talwick-scosave|a region, the cursor saved as ANSI.SYS saves it,\n"
           "  cup=\\E[%i%p1%d;%p2%dH, csr=\\E[%i%p1%d;%p2%dr, sc=\\E[s, rc=\\E[u,\n";
    std::string command = "tic -x -o '" + (dir_ / "db").string() + "' '" +
                          (dir_ / "types.src").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const char* before = std::getenv("TERMINFO");
    if (before != nullptr) saved_ = before;
    ::setenv("TERMINFO", (dir_ / "db").c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("TERMINFO", saved_->c_str(), 1);
    } else {
      ::unsetenv("TERMINFO");
    }
    ScratchDirTest::TearDown();
  }
  std::optional<std::string> saved_;
};

// Whether `term` shows screens, asked in a child: the database library keeps the entry
// of a hardcopy type it refuses, unfreed (once a start, on the way to status 1), which
// the leak checker of a sanitized build would count against the test.
bool ShowsScreensAskedInAChild(const char* term) {
  pid_t child = ::fork();
  if (child == 0) ::_exit(CapabilitiesOf(term).shows_screens ? 1 : 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST_F(OwnTerminfoTest, HardcopyAndNoCursorAddressingCannotShowScreens) {
  EXPECT_FALSE(ShowsScreensAskedInAChild("talwick-hardcopy"));
  EXPECT_FALSE(CapabilitiesOf("talwick-nocup").shows_screens);
  EXPECT_TRUE(CapabilitiesOf("talwick-padded").shows_screens);
}

TEST_F(OwnTerminfoTest, TheCursorIsSavedOnlyWithTheSequenceSent) {
  TerminalCapabilities caps = CapabilitiesOf("talwick-scosave");
  EXPECT_TRUE(caps.scroll_region);
  EXPECT_FALSE(caps.saves_cursor);
}

TEST_F(OwnTerminfoTest, TheAlternateScreenComesWithoutPaddingAndOnlyWithBothHalves) {
  TerminalCapabilities padded = CapabilitiesOf("talwick-padded");
  EXPECT_EQ(padded.enter_own_screen, "\x1b[?1049h");
  EXPECT_EQ(padded.leave_own_screen, "\x1b[?1049l");
  EXPECT_TRUE(padded.erases_in_colour);
  TerminalCapabilities half = CapabilitiesOf("talwick-half");
  EXPECT_EQ(half.enter_own_screen, "");
  EXPECT_EQ(half.leave_own_screen, "");
}

// The database's own complaints never reach the terminal: nothing on either stream.
TEST(TerminalCapabilitiesTest, PrintsNothing) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::dup2(pipe_fds[1], STDERR_FILENO);
    for (const char* term : {"no-such-terminal-type", "dumb", "xterm", "../../etc/passwd"}) {
      CapabilitiesOf(term);
    }
    std::fflush(nullptr);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it did not return";
  EXPECT_EQ(said, "");
}

}  // namespace
}  // namespace talwick
