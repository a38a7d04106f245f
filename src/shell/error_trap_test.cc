#include "shell/error_trap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/scratch_dir_test_support.h"
#include "base/test_files_support.h"
#include "console/fake_terminal.h"
#include "console/palette.h"
#include "console/screen_test_support.h"
#include "shell/menu.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

const std::string kStars(55, '*');

std::string Entry(const std::string& when) {
  return "There was a Error On " + when + "\r\n" +
         "Possible Problem...Could Not Find all Nessary files!\r\n" + kStars + "\r\n";
}

// Started in an empty directory: no TALWICK.CFG, so start-up ends in the trap.
class ErrorTrapTest : public ScratchDirTest {
 protected:
  int Run() { return RunProgram(console, disk_, clock, fs::path(), ""); }
  std::string Log() const { return ReadWholeFile(dir_ / "error.txt"); }

  FakeTerminal terminal;
  Console console{terminal, Charset::kUtf8};
  // Each reading of the clock is one second later than the one before.
  int ticks = 0;
  Clock clock = [this] { return DateTime{2024, 3, 7, 9, 5, ticks++}; };
};

TEST_F(ErrorTrapTest, MissingConfigurationLogsThreeLines) {
  terminal.Type(" ");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Log(), Entry("03-07-2024 at 09:05:00"));
}

TEST_F(ErrorTrapTest, MessageStandsOnTheClearedScreen) {
  // Nobody types: the trap waits for the space bar, and the test looks at it there.
  EXPECT_THROW(Run(), TerminalLost);
  const Screen& screen = console.screen;
  // The clock is read anew for the screen: one second after the logged line.
  EXPECT_EQ(Text(screen, 9, 23, 43), "There was a Error On 03-07-2024 at 09:05:01");
  EXPECT_EQ(Text(screen, 10, 23, 40), " Check Your Setup and ERROR.TXT for Help");
  EXPECT_EQ(Text(screen, 21, 23, 29), "Hit Space Bar to Continue....");
  for (int col : {23, 44, 65}) EXPECT_EQ(screen.at(9, col).colour, kRed) << col;
  for (int col : {23, 24, 62}) EXPECT_EQ(screen.at(10, col).colour, kRed) << col;
  for (int col : {23, 51}) EXPECT_EQ(screen.at(21, col).colour, kGreen) << col;
  EXPECT_EQ(Text(screen, 9, 1, 22), std::string(22, ' '));
  EXPECT_EQ(Text(screen, 9, 66, 15), std::string(15, ' '));
  EXPECT_EQ(Text(screen, 21, 52, 29), std::string(29, ' '));
  for (int row = 1; row <= kScreenRows; ++row) {
    if (row != 9 && row != 10 && row != 21) {
      EXPECT_TRUE(RowBlank(screen, row)) << row;
    }
  }
  EXPECT_EQ(screen.cursor_row(), 22);  // each line was ended
  EXPECT_EQ(screen.cursor_col(), 1);
}

TEST_F(ErrorTrapTest, OnlyTheSpaceBarEndsIt) {
  for (const char* key : {"x", "\r", "q", "\x1b[A", "\t"}) terminal.Type(key);
  terminal.Type(" ");
  terminal.Type("never read");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(terminal.blocking_reads(), 6);  // every key up to the space, nothing after
  EXPECT_TRUE(Blank(console.screen));
  EXPECT_EQ(console.colour, kLightGrey);
  EXPECT_EQ(console.screen.cursor_row(), 1);
  EXPECT_EQ(console.screen.cursor_col(), 1);
}

TEST_F(ErrorTrapTest, AnExistingLogIsAppendedTo) {
  WriteWholeFile(dir_ / "ERROR.TXT", "earlier\r\n");  // either spelling is the log
  for (int run = 0; run < 2; ++run) {
    terminal.Type(" ");
    EXPECT_EQ(Run(), 0);
  }
  // Each run reads the clock twice: once for the log, once for the screen.
  EXPECT_EQ(ReadWholeFile(dir_ / "ERROR.TXT"),
            "earlier\r\n" + Entry("03-07-2024 at 09:05:00") + Entry("03-07-2024 at 09:05:02"));
  EXPECT_FALSE(fs::exists(dir_ / "error.txt"));
}

TEST_F(ErrorTrapTest, UnwritableLogStillShowsTheMessageAndEnds) {
  fs::create_directory(dir_ / "error.txt");  // cannot be appended to, even by root
  EXPECT_THROW(Run(), TerminalLost);
  EXPECT_EQ(Text(console.screen, 9, 23, 43), "There was a Error On 03-07-2024 at 09:05:01");
  EXPECT_EQ(Text(console.screen, 21, 23, 29), "Hit Space Bar to Continue....");

  terminal.Type(" ");
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(Blank(console.screen));
}

TEST_F(ErrorTrapTest, WriteProtectedDirectoryStillShowsTheMessageAndEnds) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a write-protected directory";
  ::chmod(dir_.c_str(), 0555);
  terminal.Type(" ");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(terminal.blocking_reads(), 1);
  EXPECT_FALSE(fs::exists(dir_ / "error.txt"));
}

// Called directly, as a failure deep in a dialog reaches it: the dialog's screen stays
// around the message.
TEST_F(ErrorTrapTest, MessageIsWrittenOverTheScreenLeftBehind) {
  SetColour(console, kWhiteOnBlue);
  ClearScreen(console);
  WriteText(console, "left by a dialog");
  EXPECT_THROW(ErrorTrap(console, disk_, clock, nullptr), TerminalLost);
  EXPECT_EQ(Text(console.screen, 1, 1, 16), "left by a dialog");
  EXPECT_EQ(console.screen.at(9, 1).colour, kWhiteOnBlue);
  EXPECT_EQ(console.screen.at(9, 23).colour, kRed);
  EXPECT_EQ(Log(), Entry("03-07-2024 at 09:05:00"));
}

}  // namespace
}  // namespace talwick
