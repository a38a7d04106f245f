// What the sysop's terminal itself does to the program: resizing it, and hanging up.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <regex>
#include <string>

#include "command_run.h"
#include "console/terminal_capabilities.h"
#include "e2e_support.h"
#include "prompt_steps.h"

namespace talwick::testing {
namespace {

class TerminalTest : public ProgramTest {
 protected:
  void SetUp() override {
    WriteFile(File("TALWICK.CFG"), kConfig);
    PtySession& s = StartTalwick();
    ASSERT_TRUE(s.WaitUntil([&] { return MenuShown(s); })) << s.ScreenText();
  }
  static bool MenuShown(PtySession& s) {
    return s.CellText(10, 24, 12) == "{A}dd a Node" && s.Cursor() == CursorPos{14, 45};
  }
  static bool Blank(PtySession& s) {
    for (int row = 1; row <= s.rows(); ++row) {
      if (s.RowText(row) != std::string(s.cols(), ' ')) return false;
    }
    return true;
  }
};

TEST_P(TerminalTest, TooSmallATerminalAsksToBeEnlargedAndTheMenuComesBack) {
  PtySession& s = *session_;
  s.Resize(20, 60);
  ASSERT_TRUE(s.WaitUntil([&] { return !Blank(s) && s.CellText(10, 24, 12) != "{A}dd a Node"; }))
      << s.ScreenText();
  EXPECT_TRUE(s.WaitForQuiet(milliseconds(200)));
  int rows_with_text = 0;
  for (int row = 1; row <= s.rows(); ++row) {
    rows_with_text += s.RowText(row) != std::string(60, ' ');
  }
  EXPECT_EQ(rows_with_text, 1) << "a one-line request\n" << s.ScreenText();

  s.Resize(GetParam(), 80);
  ASSERT_TRUE(s.WaitUntil([&] { return MenuShown(s); })) << s.ScreenText();
  EXPECT_EQ(s.CellText(1, 3, 8), "░▒▓██▓▒░");
  s.Type("x");  // the answer field still takes keys
  EXPECT_TRUE(s.WaitForText(14, 45, "x")) << s.ScreenText();
}

TEST_P(TerminalTest, AWiderTerminalShowsTheScreenAtTheTopLeft) {
  PtySession& s = *session_;
  s.Resize(40, 120);
  ASSERT_TRUE(s.WaitForQuiet(milliseconds(300)));
  ASSERT_TRUE(s.WaitUntil([&] { return MenuShown(s); })) << s.ScreenText();
  EXPECT_EQ(s.CellText(1, 3, 8), "░▒▓██▓▒░");
  for (int row = 1; row <= 40; ++row) {
    EXPECT_EQ(s.CellText(row, 81, 40), std::string(40, ' ')) << "row " << row;
  }
}

TEST_P(TerminalTest, AHangUpEndsTheProgram) {
  PtySession& s = *session_;
  s.HangUp();
  ExitResult result = s.WaitExit();
  EXPECT_TRUE(result.ended) << "still waiting for keys that cannot come";
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalTest, ::testing::Values(25, 24), RowsName);

// A terminal that cannot show the screens is told so in one line, and gets not a single
// escape sequence; the options work there all the same.
TEST(DumbTerminalTest, IsRefusedInOneLineWithoutAnEscapeSequence) {
  ScratchDir dir;
  PtySession s(TalwickOn(dir.path(), "dumb"));
  ExitResult result = s.WaitExit();
  EXPECT_EQ(result.code, 1) << result.Describe();
  EXPECT_EQ(s.Output(),
            "talwick: TERM=dumb cannot show talwick's screens; use an ANSI terminal, or the "
            "options (talwick --help)\r\n");
  EXPECT_EQ(s.Output().find('\x1b'), std::string::npos);
  auto entries = std::filesystem::directory_iterator(dir.path());
  EXPECT_EQ(std::distance(begin(entries), end(entries)), 1) << "nothing but TALWICK.CFG";

  CommandRun help = RunTalwick(dir.path(), {"--help"}, {"LANG=C.UTF-8", "TERM=dumb"});
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_NE(help.out.find("--list"), std::string::npos) << help.out;
}

// Without an alternate screen (the type of the Linux console has none) Q leaves the
// screen cleared in the terminal's own colours, not painted black.
TEST(OwnColoursTest, QuitWithoutAnAlternateScreenClearsInTheTerminalsOwnColours) {
  ScratchDir dir;
  PtySession s(TalwickOn(dir.path(), "linux"));
  ASSERT_TRUE(s.WaitUntil([&] { return s.CellText(10, 24, 12) == "{A}dd a Node"; }))
      << s.ScreenText();
  s.Type("q\r");
  EXPECT_EQ(s.WaitExit().code, 0);
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.Output().ends_with("\x1b[0m\x1b[?25h\x1b[2J\x1b[H"));
  for (int row = 1; row <= s.rows(); ++row) {
    for (int col = 1; col <= s.cols(); ++col) {
      ASSERT_TRUE(s.OwnBackground(row, col)) << "row " << row << " col " << col;
    }
  }
}

// What each terminal type gets: an erase of characters (ECH) and a scroll region only
// where its entry has them, and on the way out with Q the pen reset, the screen cleared in
// the terminal's own colours and its alternate screen left, a few bytes, never a painted
// screen (a type without back colour erase or an alternate screen once had every cell
// sent as a blank first).
TEST(TerminalTypeTest, EachTypeGetsOnlyWhatItsEntryHasAndQuitsInAFewBytes) {
  for (const char* term :
       {"xterm", "vt100", "vt220", "ansi", "screen", "screen-bce", "tmux", "rxvt"}) {
    SCOPED_TRACE(term);
    TerminalCapabilities caps = CapabilitiesOf(term);
    ScratchDir dir;
    WriteFile(dir.path() / "ROUTE.FD", ";A route file\r\nSend-to 1:2/3\r\n");
    PtySession s(TalwickOn(dir.path(), term));
    ASSERT_TRUE(Choose(s, "a"));
    ASSERT_TRUE(s.WaitForText(9, 25, "Enter Node #")) << s.ScreenText();
    ASSERT_TRUE(AnswerAt(s, 13, 25, " ", "q"));
    ASSERT_TRUE(WaitForMenu(s));
    bool ech = std::regex_search(s.Output(), std::regex("\x1b\\[[0-9]*X"));
    EXPECT_TRUE(!ech || caps.erase_char_count) << "ECH sent";
    s.Type("q");
    ASSERT_TRUE(s.WaitForQuiet(milliseconds(100)));
    size_t before = s.Output().size();
    s.Type("\r");
    EXPECT_EQ(s.WaitExit().code, 0);
    std::string quit = s.Output().substr(before);
    EXPECT_LT(quit.size(), 200u) << quit;
    EXPECT_TRUE(quit.ends_with("\x1b[0m\x1b[?25h\x1b[2J\x1b[H" + caps.leave_own_screen))
        << ::testing::PrintToString(quit);
    for (int row = 1; row <= s.rows(); ++row) {
      for (int col = 1; col <= s.cols(); ++col) {
        ASSERT_TRUE(s.OwnBackground(row, col)) << "row " << row << " col " << col;
      }
    }

    // The viewer's lines scroll in a region of their own where the type has one.
    PtyOptions viewer = TalwickOn(dir.path(), term);
    viewer.program = VIEWIT_BINARY;
    PtySession v(viewer);
    ASSERT_TRUE(v.WaitForText(25, 1, "ROUTE.FD  line 1 of 2")) << v.ScreenText();
    v.Type("q");
    EXPECT_EQ(v.WaitExit().code, 0);
    EXPECT_EQ(v.Output().find("\x1b[1;24r") != std::string::npos, caps.scroll_region);
  }
}

}  // namespace
}  // namespace talwick::testing
