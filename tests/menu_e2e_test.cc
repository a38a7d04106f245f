// The main menu as a sysop's terminal shows it: the picture, the answer field, the
// answers that draw it again, and the way out.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace talwick::testing {
namespace {

// Foreground, then background, in PC text numbering: adding 8 gives the bright form, as blue 1 and
// bright blue 9.
constexpr PcColour kGreyOnBlack{7, 0, false};
constexpr PcColour kBlueOnBlack{1, 0, false};
constexpr PcColour kBrightBlueOnBlue{9, 1, false};
constexpr PcColour kWhiteOnBlack{15, 0, false};
constexpr PcColour kYellowOnBlack{14, 0, false};
constexpr PcColour kDarkGreyOnBlack{8, 0, false};

// The shade band's 62 cells; blanks are the cells it leaves empty.
const char* const kBand[62] = {"░", "▒", "▓", "█", "█", "▓", "▒", "░", " ", " ", " ", " ", " ",
                               " ", "░", "▒", "▓", "█", "▓", "▒", "░", " ", " ", " ", " ", " ",
                               " ", "░", "▒", "▓", "▒", "░", " ", " ", " ", " ", " ", "░", "▒",
                               "▒", "░", " ", " ", " ", " ", "░", "▒", "░", " ", " ", " ", " ",
                               " ", "░", "░", " ", " ", " ", " ", " ", " ", "░"};

// Band cell k lies in column k + 3 - row.
std::string BandCellAt(int row, int col) {
  // Each row down shifts the band one column left. Row 1 has k = 1 in column 3; row 22 already has
  // k = 20 in column 1, so the band's first 19 cells are cut off there.
  int k = col - 3 + row;
  return k >= 1 && k <= 62 ? kBand[k - 1] : " ";
}

class MenuTest : public ProgramTest {
 protected:
  // Every case starts where the menu waits for its answer.
  void SetUp() override {
    WriteFile(File("TALWICK.CFG"), kConfig);
    PtySession& s = StartTalwick();
    // A fatal failure here keeps the test body from running against a screen without the menu.
    ASSERT_TRUE(WaitForMenu(s)) << s.ScreenText();
  }

  // The texts alone would also match while an answer is being typed; the cursor at column 45, the
  // first cell of the field, tells that the menu is waiting with nothing entered.
  static bool MenuShown(PtySession& s) {
    return s.CellText(10, 24, 12) == "{A}dd a Node" && s.CellText(9, 35, 15) == "{V}iew ROUTE.FD" &&
           s.Cursor() == CursorPos{14, 45};
  }
  static bool WaitForMenu(PtySession& s) {
    return s.WaitUntil([&] { return MenuShown(s); });
  }

  // The braces and words of an item in bright white, its key letter in yellow.
  static void ExpectItem(PtySession& s, int row, int col, const std::string& text) {
    // The byte count serves as the cell count, so `text` must be ASCII, and it must start with a
    // one-letter key in braces, which puts the yellow cell at col + 1.
    EXPECT_EQ(s.CellText(row, col, static_cast<int>(text.size())), text) << "row " << row;
    EXPECT_EQ(s.CellColour(row, col), kWhiteOnBlack) << "row " << row;
    EXPECT_EQ(s.CellColour(row, col + 1), kYellowOnBlack) << "row " << row;
    for (int c = col + 2; c < col + static_cast<int>(text.size()); ++c) {
      EXPECT_EQ(s.CellColour(row, c), kWhiteOnBlack) << "row " << row << " col " << c;
    }
  }
};

TEST_P(MenuTest, ShowsTheMenuPicture) {
  PtySession& s = *session_;
  SCOPED_TRACE(s.ScreenText());

  // The title between its ornaments, centred on the blue interior.
  EXPECT_EQ(s.CellText(6, 31, 3), "≈≈≈");
  EXPECT_EQ(s.CellColour(6, 31), kBrightBlueOnBlue);
  // Columns count from 1, so 0 can stand for "not found". The title may start anywhere from 34,
  // right after the ornament, to 40.
  int title_col = 0;
  for (int col = 34; col <= 40 && !title_col; ++col) {
    if (s.CellText(6, col, 14) == "Talwick Editor") title_col = col;
  }
  ASSERT_NE(title_col, 0) << "no title on row 6";
  EXPECT_EQ(s.CellColour(6, title_col), (PcColour{15, 1, false}));
  EXPECT_EQ(s.CellColour(6, 69).bg, 1);
  EXPECT_EQ(s.CellText(6, 70), "║");
  EXPECT_EQ(s.CellColour(6, 70), kBrightBlueOnBlue);

  // The items the picture carries and the two the menu writes over it.
  ExpectItem(s, 10, 24, "{A}dd a Node");
  ExpectItem(s, 10, 47, "{D}rop a Node");
  // ExpectItem does not fit this item, which has a second yellow part: from column 29, the M falls
  // on 30, "ROUTE.FD" on 42 to 49 and "File" on 51.
  EXPECT_EQ(s.CellText(12, 29, 26), "{M}ake a New ROUTE.FD File");
  EXPECT_EQ(s.CellColour(12, 30), kYellowOnBlack);
  EXPECT_EQ(s.CellColour(12, 42), kYellowOnBlack);  // "ROUTE.FD "
  EXPECT_EQ(s.CellColour(12, 49), kYellowOnBlack);
  EXPECT_EQ(s.CellColour(12, 51), kWhiteOnBlack);  // "File"
  ExpectItem(s, 14, 38, "{Q}uit");
  ExpectItem(s, 8, 35, "{E}dit Nodes");
  ExpectItem(s, 9, 35, "{V}iew ROUTE.FD");

  // The menu window is black inside the blue interior.
  EXPECT_EQ(s.CellText(11, 20, 46), std::string(46, ' '));
  // The window's 46 columns run from 20 to 65, so 19 and 66 are the blue cells just beside it.
  EXPECT_EQ(s.CellColour(11, 20).bg, 0);
  EXPECT_EQ(s.CellColour(11, 65).bg, 0);
  EXPECT_EQ(s.CellColour(11, 19).bg, 1);
  EXPECT_EQ(s.CellColour(11, 66).bg, 1);

  // The frame.
  EXPECT_EQ(s.CellText(4, 10, 3), "█▀▀");
  EXPECT_EQ(s.CellText(4, 72), "█");
  EXPECT_EQ(s.CellColour(4, 10), kGreyOnBlack);
  EXPECT_EQ(s.CellText(5, 12), "╔");
  EXPECT_EQ(s.CellText(5, 70), "╗");
  EXPECT_EQ(s.CellColour(5, 12), kBlueOnBlack);
  EXPECT_EQ(s.CellText(7, 12, 2), "╠═");
  EXPECT_EQ(s.CellText(7, 70), "╣");
  EXPECT_EQ(s.CellColour(7, 70), kBrightBlueOnBlue);
  EXPECT_EQ(s.CellText(19, 12), "╚");
  EXPECT_EQ(s.CellText(19, 70), "╝");
  EXPECT_EQ(s.CellColour(19, 70), kBrightBlueOnBlue);
  EXPECT_EQ(s.CellText(20, 14), "▄");
  EXPECT_EQ(s.CellColour(20, 14), (PcColour{7, 1, false}));

  // The credit lines: bright white on blue, centred between columns 40 and 41.
  for (int row = 16; row <= 18; ++row) {
    int first = 0, last = 0;
    for (int col = 14; col <= 69; ++col) {
      EXPECT_EQ(s.CellColour(row, col).bg, 1) << "row " << row << " col " << col;
      if (s.CellText(row, col) != " ") {
        if (!first) first = col;
        last = col;
        EXPECT_EQ(s.CellColour(row, col).fg, 15) << "row " << row << " col " << col;
      }
    }
    EXPECT_NE(first, 0) << "row " << row << " has no credit line";
    // A line centred between 40 and 41 has first + last = 81: 20 cells on 31 to 50, for instance.
    // An odd length cannot be centred exactly, so 21 cells on 30 to 50, sum 80, pass too.
    EXPECT_LE(std::abs(first + last - 81), 1) << "row " << row;
  }

  // The shade band: whole on rows 1-3 and 22, left of the panel on 4-20, and row 21.
  for (int row : {1, 2, 3, 22}) {
    // Going on to column 72 also checks the blanks past the band's end, which is column 64 on row
    // 1.
    for (int col = 1; col <= 72; ++col) {
      std::string want = BandCellAt(row, col);
      ASSERT_EQ(s.CellText(row, col), want) << "row " << row << " col " << col;
      if (want != " ") {
        EXPECT_EQ(s.CellColour(row, col), kDarkGreyOnBlack);
      }
    }
  }
  for (int row = 4; row <= 20; ++row) {
    // The panel's frame starts in column 10 and covers the band from there.
    for (int col = 1; col <= 9; ++col) {
      EXPECT_EQ(s.CellText(row, col), BandCellAt(row, col)) << "row " << row << " col " << col;
    }
  }
  // Spelled out because this row leaves the slant at column 10: BandCellAt(21, 10) has k = 28, a
  // "░", but the picture is blank there and has its "░" in column 11.
  EXPECT_EQ(s.CellText(21, 1, 12), "▓▒░       ░ ");
}

TEST_P(MenuTest, TakesTheAnswerInRawModeAndEchoesIt) {
  PtySession& s = *session_;
  termios modes = s.Modes();
  EXPECT_FALSE(modes.c_lflag & ICANON);
  EXPECT_FALSE(modes.c_lflag & ECHO);
  // With ECHO off the terminal driver repeats nothing, so an x on the screen was drawn by the
  // program, and with ICANON off it gets there before any Enter.
  s.Type("x");
  ASSERT_TRUE(s.WaitForText(14, 45, "x")) << s.ScreenText();
  EXPECT_EQ(s.CellColour(14, 45), (PcColour{9, 0, false}));
  EXPECT_EQ(s.Cursor(), (CursorPos{14, 46}));
}

TEST_P(MenuTest, AnUnknownAnswerDrawsTheMenuAgain) {
  PtySession& s = *session_;
  // "ADD" and "qq" begin with valid keys: the first letter alone must not choose an item.
  for (std::string answer : {"X", "ADD", "qq", "  "}) {
    s.Type(answer);
    // The echo has to move the cursor first, to column 48 after "ADD". Otherwise the wait after
    // Enter could be met by the old menu, before the answer was handled.
    ASSERT_TRUE(s.WaitUntil([&] {
      return s.Cursor() == CursorPos{14, 45 + (int)answer.size()};
    })) << answer
        << "\n"
        << s.ScreenText();
    s.Type("\r");
    ASSERT_TRUE(s.WaitUntil([&] { return MenuShown(s) && s.CellText(14, 45, 4) == "    "; }))
        << answer << "\n"
        << s.ScreenText();
    EXPECT_TRUE(s.Running());
  }
  s.Type("\r");  // the empty answer too
  // An empty answer leaves the screen as it was, so there is no change to wait for, only silence.
  EXPECT_TRUE(s.WaitForQuiet(milliseconds(300)));
  EXPECT_TRUE(MenuShown(s)) << s.ScreenText();
  EXPECT_TRUE(s.Running());
}

TEST_P(MenuTest, ACommaSaysRedoFromStartAndAsksAgain) {
  PtySession& s = *session_;
  s.Type("a,b\r");
  ASSERT_TRUE(s.WaitForText(15, 1, "Redo from start")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForQuiet(milliseconds(200)));
  // The message took row 15, so the new question can only stand below it, and MenuShown would not
  // hold here.
  EXPECT_GE(s.Cursor().row, 16) << s.ScreenText();
  EXPECT_TRUE(s.Running());
  s.Type("q\r");  // asked again: this answer counts
  ExitResult result = s.WaitExit();
  EXPECT_EQ(result.code, 0) << result.Describe() << "\n" << s.ScreenText();
}

TEST_P(MenuTest, QuitClearsTheScreenAndRestoresTheTerminal) {
  PtySession& s = *session_;
  s.Type("q\r");
  ExitResult result = s.WaitExit();
  ASSERT_TRUE(result.ended) << s.ScreenText();
  EXPECT_EQ(result.code, 0) << result.Describe();
  EXPECT_EQ(result.signal, 0);
  for (int row = 1; row <= s.rows(); ++row) {
    EXPECT_EQ(s.RowText(row), std::string(80, ' ')) << s.ScreenText();
    for (int col = 1; col <= 80; ++col) {  // a blank's foreground is unseen
      // Fatal, so that a wrong background stops at its first cell instead of reporting up to 2000.
      ASSERT_EQ(s.CellColour(row, col).bg, 0) << "row " << row << " col " << col;
    }
  }
  EXPECT_EQ(s.Cursor(), (CursorPos{1, 1}));
  // The pen is the colour the shell's next text would get.
  EXPECT_EQ(s.Pen(), kGreyOnBlack);
  EXPECT_TRUE(s.CursorVisible());
  termios modes = s.Modes();
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_TRUE(modes.c_lflag & ECHO);
}

TEST_P(MenuTest, DrawsTheMenuInFewBytes) {
  PtySession& s = *session_;
  ASSERT_TRUE(s.WaitForQuiet(milliseconds(200)));
  // Output() keeps growing from the start of the program, so the first draw must be complete
  // before its size is taken; the redraw is the difference.
  size_t first_draw = s.Output().size();
  EXPECT_LE(first_draw, 6000u);
  s.Type("\r");
  ASSERT_TRUE(s.WaitForQuiet(milliseconds(300)));
  // A full screen has 2000 cells, or 1920 on 24 rows, so 200 bytes leave no room for writing them
  // all again.
  EXPECT_LE(s.Output().size() - first_draw, 200u) << "an unchanged redraw";
}

// Each test runs on both heights with the same expectations, as the picture ends at row 22.
INSTANTIATE_TEST_SUITE_P(Terminals, MenuTest, ::testing::Values(25, 24), RowsName);

}  // namespace
}  // namespace talwick::testing
