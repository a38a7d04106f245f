// What the sysop's terminal itself does to the program: resizing it, and hanging up.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "command_run.h"
#include "e2e_support.h"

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

}  // namespace
}  // namespace talwick::testing
