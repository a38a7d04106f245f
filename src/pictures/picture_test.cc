/*
 * Feeds short streams to the interpreter and checks the cells they leave on the screen, both
 * directly and through a console.
 */
#include "pictures/picture.h"

#include <gtest/gtest.h>

#include "console/fake_terminal.h"
#include "console/palette.h"

namespace talwick {
namespace {

TEST(PictureTest, RenditionAndCursorForward) {
  Screen screen;
  PictureState state;
  // A lands in column 1 and the cursor moves to 2; three columns forward puts B in column 5.
  InterpretPicture(screen, state, "\x1b[1;34;44mA\x1b[3CB\x1b[0m\r\nC");
  EXPECT_EQ(screen.at(1, 1).ch, 'A');
  EXPECT_EQ(screen.at(1, 1).colour, kLightBlueOnBlue);
  EXPECT_EQ(screen.at(1, 2).ch, ' ');  // skipped, not written
  EXPECT_EQ(screen.at(1, 5).ch, 'B');
  EXPECT_EQ(screen.at(2, 1).ch, 'C');
  EXPECT_EQ(screen.at(2, 1).colour, kLightGrey);
}

TEST(PictureTest, SequenceSplitAcrossWritesAndHighBytes) {
  Screen screen;
  PictureState state;
  InterpretPicture(screen, state, "\x1b[1;3");
  InterpretPicture(screen, state, "3m\xdb");
  EXPECT_EQ(screen.at(1, 1).ch, 0xDB);
  // Parameter 33 is put together from both writes: 3 swaps to 6, and brightness adds 8.
  EXPECT_EQ(screen.at(1, 1).colour.fg, 14);
}

TEST(PictureTest, PictureColoursDoNotChangeSetColour) {
  FakeTerminal terminal;
  Console console{terminal, Charset::kUtf8};
  // Set before the picture is drawn, so the text written after it shows whether the colour
  // survived.
  SetColour(console, kWhite);
  WritePicture(console, "\x1b[1;33;44mP\r\n");
  WriteText(console, "t", false);
  EXPECT_EQ(console.screen.at(1, 1).colour, On(kYellow, kBlue));
  EXPECT_EQ(console.screen.at(2, 1).colour, kWhite);
}

}  // namespace
}  // namespace talwick
