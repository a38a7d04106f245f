/*
 * Runs the console's functions against a scripted terminal and checks what they return, the cells
 * of the screen they draw on, and the bytes sent. Input has to be queued with Type before the call
 * that reads it, because a read that may wait for ever throws once the script is empty. Screen
 * cells hold code page 437 bytes whatever the terminal speaks, so the character set shows only in
 * decoding the input and in the bytes Present writes.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <chrono>

#include "console/fake_terminal.h"
#include "console/palette.h"

namespace talwick {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  std::string Row(int row, int col, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(console.screen.at(row, col + i).ch);
    return text;
  }

  // Declared before the console, whose initialiser uses it: members are constructed in order of
  // declaration.
  FakeTerminal terminal;
  Console console{terminal, Charset::kUtf8};
};

// What was typed while the character set was asked is read first; an answer that comes
// later still decides, is no key, and the screen goes out again in its character set.
TEST(ConsoleCharsetTest, LateAnswerSwitchesTheCharsetAndIsNoKey) {
  FakeTerminal terminal;
  Console console(terminal, CharsetChoice{Charset::kUtf8, true, "a"});
  console.screen.at(5, 5).ch = 0xB0;
  terminal.Type("b\x1b[1;3R");
  // A read of its own: the decoder handles a whole read in one character set, so in the same read
  // as the report this byte would still be refused as broken UTF-8.
  terminal.Type("\x82\r");  // é as a code page 437 terminal sends it
  EXPECT_EQ(ReadAnswer(console, ""), "ab\x82");
  EXPECT_FALSE(console.charset_answer_awaited);
  Present(console);
  // The last erase is the one wanted, since earlier drawing may have erased the screen too.
  size_t again = terminal.output().rfind("\x1b[2J");
  ASSERT_NE(again, std::string::npos) << "sent again whole";
  std::string resent = terminal.output().substr(again);
  EXPECT_NE(resent.find('\xb0'), std::string::npos) << "in code page 437";
  EXPECT_EQ(resent.find("\xe2\x96\x91"), std::string::npos) << "not in UTF-8";

  // Once answered, a further report is no key either and changes nothing.
  terminal.output().clear();
  terminal.Type("\x1b[1;2Rc\r");
  EXPECT_EQ(ReadAnswer(console, ""), "c");
  Present(console);
  EXPECT_EQ(terminal.output().find("\x1b[2J"), std::string::npos);
}

TEST(ConsoleCharsetTest, AnsweredInTimeTheTypedKeysComeFirst) {
  FakeTerminal terminal;
  Console console(terminal, CharsetChoice{Charset::kCp437, false, "x\x82\ry"});
  // The Enter here ends the second answer, whose "y" was left over from the start-up bytes.
  terminal.Type("\x1b[1;2R\r");  // a report now is not the start-up's answer
  EXPECT_EQ(ReadAnswer(console, ""), "x\x82");
  EXPECT_EQ(ReadAnswer(console, ""), "y");
  Present(console);
  EXPECT_EQ(terminal.output().find('\xe2'), std::string::npos) << "no UTF-8";
}

TEST_F(ConsoleTest, ClearUsesTheCurrentBackground) {
  SetColour(console, On(kYellow, kBlue));
  WriteText(console, "x");
  ClearScreen(console);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(console.screen.at(25, 80), (Cell{' ', On(kYellow, kBlue)}));
  EXPECT_EQ(console.screen.cursor_row(), 1);
  EXPECT_EQ(console.screen.cursor_col(), 1);
}

TEST_F(ConsoleTest, ABlinkingColourBlinksInTheCells) {
  SetColour(console, kBlinkingRed);
  WriteText(console, "x");
  EXPECT_EQ(console.screen.at(1, 1).colour, kBlinkingRed);
}

TEST_F(ConsoleTest, WriteTextThenLineEnd) {
  PlaceCursor(console, 9, 23);
  SetColour(console, kRed);
  WriteText(console, "Hi");
  EXPECT_EQ(Row(9, 23, 2), "Hi");
  EXPECT_EQ(console.screen.at(9, 24).colour, kRed);
  EXPECT_EQ(console.screen.cursor_row(), 10);
  EXPECT_EQ(console.screen.cursor_col(), 1);
}

TEST_F(ConsoleTest, ReadAnswerEchoesAndTrims) {
  SetColour(console, kLightBlue);
  PlaceCursor(console, 14, 45);
  terminal.Type("  q  \r");
  EXPECT_EQ(ReadAnswer(console, ""), "q");
  EXPECT_EQ(Row(14, 45, 5), "  q  ");
  EXPECT_EQ(console.screen.at(14, 47).colour, kLightBlue);
  EXPECT_EQ(console.screen.cursor_row(), 15);
}

TEST_F(ConsoleTest, CommaSaysRedoFromStartAndAsksAgain) {
  PlaceCursor(console, 11, 20);
  terminal.Type("a,b\r");
  terminal.Type("\"a,b\"\r");
  EXPECT_EQ(ReadAnswer(console, "Is This Correct? "), "a,b");
  EXPECT_EQ(Row(11, 20, 20), "Is This Correct? a,b");
  EXPECT_EQ(Row(12, 1, 15), "Redo from start");
  EXPECT_EQ(Row(13, 1, 22), "Is This Correct? \"a,b\"");
}

TEST_F(ConsoleTest, BackspaceEditsAndOtherKeysStayOut) {
  // Backspace takes the b, the left arrow and function key are ignored, and the euro sign has no
  // code page 437 byte, which leaves "ac".
  terminal.Type("ab\x7f\x1b[Dc\x1b[15~\xe2\x82\xac\r");
  EXPECT_EQ(ReadAnswer(console, ">"), "ac");
  EXPECT_EQ(Row(1, 1, 4), ">ac ");
}

TEST_F(ConsoleTest, LoneEscapeClearsTheLine) {
  terminal.Type("abc\x1b");
  // Without this empty read the escape would pair with the d as an Alt key, and "abc" would
  // remain.
  terminal.Type("");  // the escape stands alone: the next read brings nothing
  terminal.Type("d\r");
  EXPECT_EQ(ReadAnswer(console, ""), "d");
}

TEST_F(ConsoleTest, At255CharactersFurtherKeysAreRefused) {
  // The last 45 characters are dropped, yet Enter still ends the full line.
  terminal.Type(std::string(300, 'x') + "\r");
  EXPECT_EQ(ReadAnswer(console, ""), std::string(255, 'x'));
}

TEST_F(ConsoleTest, TypedCharactersAreStoredAsCodePage437) {
  terminal.Type("caf\xc3\xa9\r");
  EXPECT_EQ(ReadAnswer(console, ""), "caf\x82");
  EXPECT_EQ(console.screen.at(1, 4).ch, 0x82);
}

TEST_F(ConsoleTest, KeysTypedAheadReachTheNextPrompt) {
  // One read brings both lines, so the keys after the first Enter must outlast the first call.
  terminal.Type("one\rtwo\r");
  EXPECT_EQ(ReadAnswer(console, ""), "one");
  EXPECT_EQ(ReadAnswer(console, ""), "two");
}

TEST_F(ConsoleTest, WaitForKeyTakesOnlyTheSpaceBar) {
  terminal.Type("xq\r\x1b[A ");
  terminal.Type("after\r");
  WaitForKey(console);
  EXPECT_EQ(ReadAnswer(console, ""), "after");
}

TEST_F(ConsoleTest, WaitForKeyEndsWhenInputEnds) {
  terminal.Type("x");
  EXPECT_THROW(WaitForKey(console), TerminalLost);
}

TEST_F(ConsoleTest, PauseEndsEarlyOnAKeyAndKeepsIt) {
  terminal.Type("y\r");
  auto start = std::chrono::steady_clock::now();
  Pause(console, 2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(ReadAnswer(console, ""), "y");
}

TEST_F(ConsoleTest, PauseRunsOutWithoutKeys) {
  Pause(console, 2);
  // One timed read that comes back empty ends the whole pause.
  EXPECT_EQ(terminal.timed_reads(), 1);
}

TEST_F(ConsoleTest, EchoPastRow25ScrollsAndBackspaceFollows) {
  PlaceCursor(console, 25, 79);
  // The a and b fill columns 79 and 80, and c scrolls them up to row 24. The first backspace
  // removes c from row 25, the second goes back up a row to remove b.
  terminal.Type("abc\x7f\x7f\r");
  EXPECT_EQ(ReadAnswer(console, ""), "a");
  EXPECT_EQ(console.screen.at(24, 79).ch, 'a');
  EXPECT_EQ(console.screen.at(24, 80).ch, ' ');
}

}  // namespace
}  // namespace talwick
