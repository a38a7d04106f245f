/*
 * Draws small files held in memory onto a Screen of a few rows and checks the cells, colours and
 * cursor that result. Each test builds a Drawn, changes its state directly or through
 * ApplyPagerKey, calls Draw and reads back rows and columns counted from 1. Nothing reaches a
 * terminal, so the expected strings are the whole frame as DrawPager leaves it.
 */
#include "viewer/frame.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "console/screen_test_support.h"

namespace talwick {
namespace {

int FileOf(std::string_view bytes) {
  int fd = ::memfd_create("route", MFD_CLOEXEC);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  return fd;
}

// The colours of a row as letters: `.` plain, `#` marked.
std::string Marks(const Screen& screen, int row) {
  std::string marks;
  for (int col = 1; col <= screen.cols(); ++col) {
    marks += screen.at(row, col).colour == kMarkedColour ? '#' : '.';
  }
  return marks;
}

struct Drawn {
  Screen screen;
  TextFile file;
  PagerState state;
  Drawn(std::string_view text, int rows, int cols)
      : screen(rows, cols), file(FileOf(text)), state(MakePagerState("ROUTE.FD", rows, cols)) {}
  // May be called again after the state changes, since DrawPager clears every cell first.
  void Draw() { DrawPager(state, file, screen); }
};

TEST(DrawPagerTest, TextRowsThenAMarkedStatusLineWithTheCursorAfterIt) {
  Drawn d("one\r\ntwo\r\n", 4, 30);
  d.Draw();
  EXPECT_EQ(Text(d.screen, 1, 1, 4), "one ");
  EXPECT_EQ(Text(d.screen, 2, 1, 4), "two ");
  EXPECT_TRUE(Text(d.screen, 3, 1, 30) == "~" + std::string(29, ' '));  // past the end
  EXPECT_EQ(Text(d.screen, 4, 1, 30), "ROUTE.FD  line 1 of 2         ");
  EXPECT_EQ(Marks(d.screen, 4), std::string(30, '#'));
  EXPECT_EQ(Marks(d.screen, 1), std::string(30, '.'));
  EXPECT_EQ(d.screen.cursor_row(), 4);
  // The status text has 21 characters, so the cursor lands in column 22.
  EXPECT_EQ(d.screen.cursor_col(), 22);
}

// Columns are counted before the shift: the tab after `a` runs to column 8, so with a shift of 6
// `b` lands in screen column 8 - 6 + 1 = 3. Two tabs put `x` at 16, off a 12-column screen until
// shifted.
TEST(DrawPagerTest, LongLinesAreCutTabsExpandedAndShiftedSideways) {
  Drawn d("0123456789abcdef\r\na\tb\r\n\t\tx\r\n", 4, 12);
  d.Draw();
  EXPECT_EQ(Text(d.screen, 1, 1, 12), "0123456789ab");
  EXPECT_EQ(Text(d.screen, 2, 1, 12), "a       b   ");
  EXPECT_EQ(Text(d.screen, 3, 1, 12), "            ");
  d.state.shift = 6;
  d.Draw();
  EXPECT_EQ(Text(d.screen, 1, 1, 12), "6789abcdef  ");
  EXPECT_EQ(Text(d.screen, 2, 1, 12), "  b         ");
  EXPECT_EQ(Text(d.screen, 3, 1, 12), "          x ");
}

TEST(DrawPagerTest, HitsOfTheLastSearchAreMarkedAlsoWhenShifted) {
  Drawn d("hold 1 HOLD\r\nnone\r\n", 3, 20);
  d.state.search = "hold";
  d.Draw();
  EXPECT_EQ(Marks(d.screen, 1), "####...####.........");
  EXPECT_EQ(Marks(d.screen, 2), std::string(20, '.'));
  d.state.shift = 2;
  d.Draw();
  // The first hit is cut to its last two letters and still marked; the second moves from column 8
  // to 6.
  EXPECT_EQ(Marks(d.screen, 1), "##...####...........");
}

TEST(DrawPagerTest, SearchTextIsTypedOnAPlainStatusLine) {
  Drawn d("a\r\n", 3, 20);
  ApplyPagerKey(d.state, d.file, {PagerKey::Kind::kCharacter, '?'});
  ApplyPagerKey(d.state, d.file, {PagerKey::Kind::kCharacter, 'x'});
  d.Draw();
  EXPECT_EQ(Text(d.screen, 3, 1, 4), "?x  ");
  EXPECT_EQ(Marks(d.screen, 3), std::string(20, '.'));
  EXPECT_EQ(d.screen.cursor_col(), 3);
}

// With at_end set the rows come from ReadTail, not from `top`; the last line counts without a line
// break.
TEST(DrawPagerTest, AtTheEndTheLastLinesAreShown) {
  Drawn d("one\r\ntwo\r\nthree\r\nfour", 3, 20);
  d.state.at_end = true;
  d.Draw();
  EXPECT_EQ(Text(d.screen, 1, 1, 6), "three ");
  EXPECT_EQ(Text(d.screen, 2, 1, 6), "four  ");
  // Too narrow for it all: the name gives way.
  EXPECT_EQ(Text(d.screen, 3, 1, 25 - 5), "end of the file     ");
}

TEST(DrawPagerTest, HelpTakesThePlaceOfTheText) {
  Drawn d("text line\r\n", 6, 80);
  ApplyPagerKey(d.state, d.file, {PagerKey::Kind::kCharacter, 'h'});
  d.Draw();
  EXPECT_EQ(Text(d.screen, 1, 1, 18), "Keys of the viewer");
  EXPECT_EQ(Text(d.screen, 6, 1, 4), "Help");
  // In the help `q` returns to the text instead of ending the viewer.
  ApplyPagerKey(d.state, d.file, {PagerKey::Kind::kCharacter, 'q'});
  d.Draw();
  EXPECT_EQ(Text(d.screen, 1, 1, 9), "text line");
}

}  // namespace
}  // namespace talwick
