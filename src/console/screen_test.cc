/*
 * Checks how wrapping at the last column and scrolling at the last row combine, first at the
 * default size, then on a 3x4 grid. Marker letters show where cells went.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

namespace talwick {
namespace {

TEST(ScreenTest, WritingPastRow25ScrollsUp) {
  Screen screen;
  screen.Clear(Colour{});
  screen.MoveTo(1, 1);
  screen.Put('A', Colour{});
  screen.MoveTo(25, 80);
  screen.Put('Z', Colour{});  // column 80 wraps, and row 25 scrolls
  // Z was written on row 25; its own wrap scrolled it up to 24 and pushed A off the top.
  EXPECT_EQ(screen.at(24, 80).ch, 'Z');
  EXPECT_EQ(screen.at(1, 1).ch, ' ');
  EXPECT_EQ(screen.cursor_row(), 25);
  EXPECT_EQ(screen.cursor_col(), 1);
}

TEST(ScreenTest, SmallScreenWrapsAndScrollsAtItsOwnEdges) {
  Screen screen(3, 4);
  EXPECT_EQ(screen.rows(), 3);
  EXPECT_EQ(screen.cols(), 4);
  EXPECT_EQ(screen.at(3, 4), Cell{});
  screen.MoveTo(9, 9);
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_col(), 4);
  screen.MoveTo(1, 4);
  screen.Put('A', Colour{});  // the last column wraps to the next row
  EXPECT_EQ(screen.cursor_row(), 2);
  EXPECT_EQ(screen.cursor_col(), 1);
  screen.MoveTo(3, 1);
  screen.Put('B', Colour{});
  screen.NewLine();  // the last row scrolls
  EXPECT_EQ(screen.at(2, 1).ch, 'B');
  EXPECT_EQ(screen.at(3, 1).ch, ' ');
  EXPECT_EQ(screen.cursor_row(), 3);
  // From column 1 the sum is 11, which is clamped to 4.
  screen.CursorForward(10);
  EXPECT_EQ(screen.cursor_col(), 4);
}

}  // namespace
}  // namespace talwick
