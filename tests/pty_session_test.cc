// The pty harness itself, checked against the shell before any test trusts it.
#include "pty_session.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace talwick::testing {
namespace {

// Runs short /bin/sh scripts on a pseudo-terminal and checks what PtySession reports of them:
// screen cells, cursor, pen, exit result, terminal modes and raw output. StartShell hands a script
// to `sh -c`; tests that need another directory, environment or program fill PtyOptions
// themselves. The child runs alongside the test, so a test waits for text or for the exit before
// it reads the state. Scripts that end in a long sleep keep the child alive meanwhile.
std::unique_ptr<PtySession> StartShell(const std::string& script, int rows = 25) {
  PtyOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", script};
  options.rows = rows;
  return std::make_unique<PtySession>(options);
}

TEST(PtySession, PlacesTextWhereTheSequencesSay) {
  // The raw string leaves the octal escapes for the shell's printf, which turns them into the
  // UTF-8 bytes of the two box characters.
  auto s = StartShell(R"(printf '\033[2J\033[10;24Hhello \342\226\221\342\225\224'; sleep 5)");
  ASSERT_TRUE(s->WaitForText(10, 24, "hello ░╔")) << s->ScreenText();
  EXPECT_EQ(s->CellText(10, 23, 1), " ");
  // Eight cells are written from column 24, the last in 31, so the cursor rests in 32.
  EXPECT_EQ(s->Cursor(), (CursorPos{10, 32}));
  EXPECT_EQ(s->RowText(10).size(), 80u + 4u);  // two three-byte characters
}

TEST(PtySession, MapsTerminalColoursToThePcPalette) {
  struct Case {
    const char* sgr;
    PcColour expected;
  };
  // The PC palette swaps the red and blue bits of the SGR numbers: 31 becomes 4 and 34 becomes 1.
  // Bold adds 8, so "1;34" gives 9.
  const Case cases[] = {
      {"0", {7, 0, false}},       {"31", {4, 0, false}},
      {"34", {1, 0, false}},      {"33", {6, 0, false}},
      {"36", {3, 0, false}},      {"1;30", {8, 0, false}},
      {"1;34", {9, 0, false}},    {"94", {9, 0, false}},
      {"93", {14, 0, false}},     {"97;44", {15, 1, false}},
      {"32;41", {2, 4, false}},   {"5;31;46", {4, 3, true}},
      {"38;5;12", {9, 0, false}}, {"38;2;255;255;255", {15, 0, false}},
  };
  std::string script = "printf '";
  // The leading 0 clears the colours of the case before; case i draws its X in column i + 1.
  for (const Case& c : cases) script += std::string("\\033[0;") + c.sgr + "mX";
  script += "\\033[0m'; sleep 5";
  auto s = StartShell(script);
  ASSERT_TRUE(s->WaitForText(1, 1, std::string(std::size(cases), 'X'))) << s->ScreenText();
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(s->CellColour(1, static_cast<int>(i) + 1), cases[i].expected) << cases[i].sgr;
  }
}

TEST(PtySession, TracksThePenAndTheCursorsVisibility) {
  auto s = StartShell(R"(printf '\033[?25l\033[1;33;44mX'; sleep 5)");
  ASSERT_TRUE(s->WaitForText(1, 1, "X"));
  EXPECT_EQ(s->Pen(), (PcColour{14, 1, false}));
  EXPECT_FALSE(s->CursorVisible());
}

TEST(PtySession, GivesTheChildTheSizeAndEnvironmentAsked) {
  PtyOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", "stty size; echo \"$TERM $LANG $EXTRA ${HOME:-nohome}\"; pwd"};
  options.rows = 24;
  options.dir = "/tmp";
  options.env["EXTRA"] = "more";
  options.env["HOME"] = std::nullopt;
  PtySession s(options);
  EXPECT_TRUE(s.WaitExit().ended);
  EXPECT_EQ(s.RowText(1).substr(0, 5), "24 80") << s.ScreenText();
  // The trailing blank proves the last word ends there.
  EXPECT_EQ(s.RowText(2).substr(0, 35), "xterm-256color C.UTF-8 more nohome ");
  EXPECT_EQ(s.RowText(3).substr(0, 5), "/tmp ");
}

TEST(PtySession, TypedKeysReachTheChild) {
  auto s = StartShell("read line; echo \"got [$line]\"");
  s->Type("hello\r");
  // Row 1 holds the terminal's echo of the typed line, so the answer lands on row 2.
  ASSERT_TRUE(s->WaitForText(2, 1, "got [hello]")) << s->ScreenText();
}

TEST(PtySession, ReportsExitStatusAndSignal) {
  auto exits = StartShell("exit 3");
  ExitResult exited = exits->WaitExit();
  EXPECT_TRUE(exited.ended);
  EXPECT_EQ(exited.code, 3);
  EXPECT_EQ(exited.signal, 0);

  // `$$` is the shell's own pid, so the session's direct child dies by the signal.
  auto killed = StartShell("kill -TERM $$");
  ExitResult signalled = killed->WaitExit();
  EXPECT_TRUE(signalled.ended);
  EXPECT_EQ(signalled.signal, SIGTERM) << signalled.Describe();

  PtyOptions missing;
  missing.program = "/nonexistent/program";
  EXPECT_EQ(PtySession(missing).WaitExit().code, 127);
}

TEST(PtySession, WaitsTimeOutInsteadOfHanging) {
  auto s = StartShell("sleep 30");
  EXPECT_FALSE(s->WaitForText(1, 1, "never", milliseconds(200)));
  EXPECT_FALSE(s->WaitExit(milliseconds(200)).ended);
  EXPECT_TRUE(s->Running());
  // The destructor kills the child.
}

TEST(PtySession, ReadsTheModesTheChildLeft) {
  // stty changes the terminal, not the process, so the modes can still be read after the exit.
  auto s = StartShell("stty -icanon -echo; exit 0");
  ASSERT_TRUE(s->WaitExit().ended);
  termios modes = s->Modes();
  EXPECT_FALSE(modes.c_lflag & ICANON);
  EXPECT_FALSE(modes.c_lflag & ECHO);

  auto cooked = StartShell("exit 0");
  ASSERT_TRUE(cooked->WaitExit().ended);
  EXPECT_TRUE(cooked->Modes().c_lflag & ICANON);
  EXPECT_TRUE(cooked->Modes().c_lflag & ECHO);
}

TEST(PtySession, ResizeSignalsTheChild) {
  // The shell runs a trap only between commands, hence the short sleeps. "ready" comes after the
  // trap is set, so the resize cannot arrive too early.
  auto s = StartShell("trap 'stty size' WINCH; echo ready; while :; do sleep 0.05; done");
  ASSERT_TRUE(s->WaitForText(1, 1, "ready")) << s->ScreenText();
  s->Resize(30, 100);
  ASSERT_TRUE(s->WaitForText(2, 1, "30 100")) << s->ScreenText();
  EXPECT_EQ(s->rows(), 30);
}

TEST(PtySession, HangUpEndsTheChildsInput) {
  auto s = StartShell("echo ready; read line; exit 4");
  ASSERT_TRUE(s->WaitForText(1, 1, "ready"));
  s->HangUp();
  // The code is left unchecked: SIGHUP may end the shell before `exit 4` runs.
  EXPECT_TRUE(s->WaitExit().ended);
}

TEST(PtySession, KeepsEveryByteReceived) {
  // No newline is printed, as the terminal would put a carriage return before it.
  auto s = StartShell("printf 'abc\\033[1mdef'");
  ASSERT_TRUE(s->WaitExit().ended);
  EXPECT_EQ(s->Output(), "abc\x1b[1mdef");
}

}  // namespace
}  // namespace talwick::testing
