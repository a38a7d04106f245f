// The error trap as a sysop meets it first: talwick started where there is no usable
// TALWICK.CFG logs the failure, says so in red and ends on the space bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>

#include "e2e_support.h"
#include "prompt_steps.h"

namespace talwick::testing {
namespace {

// Runs talwick into its error trap and examines what a failure leaves behind: the message, the
// entry in error.txt, the exit status and the terminal. The headline pattern fits both row 9 of
// the screen and the first line of a log entry. The steps have an order: StartIntoTrap waits for
// the request on row 21, the message has to be read while the program waits, and ExpectEndsOnSpace
// comes last because it ends the process and expects blank rows. Files stay between the runs of
// one test, so a second run adds to the first one's log.
const std::regex kLogHeadline(
    "There was a Error On (0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])-[0-9]{4} at "
    "([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]");
const std::string kLogProblem = "Possible Problem...Could Not Find all Nessary files!";
// Parentheses matter: they give 55 asterisks, while braces would make a string of two characters,
// the one with code 55 and '*'.
const std::string kLogRule(55, '*');
const std::string kHelp = " Check Your Setup and ERROR.TXT for Help";
const std::string kHitSpace = "Hit Space Bar to Continue....";

class ErrorTrapTest : public ProgramTest {
 protected:
  // Starts the program and waits for the trap's message.
  void StartIntoTrap() {
    PtySession& s = StartTalwick();
    // A failing ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE and
    // fetch the session from session_ afterwards.
    ASSERT_TRUE(s.WaitForText(21, 23, kHitSpace)) << s.ScreenText();
  }

  static void ExpectEndsOnSpace(PtySession& s) {
    s.Type(" ");
    ExitResult result = s.WaitExit();
    ASSERT_TRUE(result.ended) << s.ScreenText();
    EXPECT_EQ(result.code, 0) << result.Describe();
    for (int row = 1; row <= s.rows(); ++row) {
      EXPECT_EQ(s.RowText(row), std::string(80, ' ')) << s.ScreenText();
    }
    EXPECT_EQ(s.Pen(), (PcColour{7, 0, false}));
    termios modes = s.Modes();
    EXPECT_TRUE(modes.c_lflag & ICANON);
    EXPECT_TRUE(modes.c_lflag & ECHO);
  }

  // Only the three lines of the message stand on the screen: it was cleared before.
  static void ExpectNothingElseOnTheScreen(const PtySession& s) {
    // Lengths from column 23 on: the headline is 21 characters of text, 10 of date, 4 for " at "
    // and 8 of time, 43 in all; the help line has 40 and the request 29.
    const std::map<int, size_t> message_length = {
        {9, 43}, {10, kHelp.size()}, {21, kHitSpace.size()}};
    for (int row = 1; row <= s.rows(); ++row) {
      std::string blank(80, ' ');
      if (auto message = message_length.find(row); message != message_length.end()) {
        EXPECT_EQ(s.CellText(row, 1, 22), blank.substr(0, 22)) << "row " << row;
        // The first column after the message: for the request 23 + 29 = 52, which leaves 81 - 52 =
        // 29 columns up to 80.
        int after = 23 + static_cast<int>(message->second);
        EXPECT_EQ(s.CellText(row, after, 81 - after), blank.substr(0, 81 - after)) << "row " << row;
      } else {
        EXPECT_EQ(s.RowText(row), blank) << "row " << row;
      }
    }
  }

  void ExpectLogEntries(size_t entries) {
    std::string log = ReadFile(File("error.txt"));
    std::vector<std::string> lines = ReadLines(File("error.txt"));
    ASSERT_EQ(lines.size(), 3 * entries) << log;
    // ReadLines takes LF alone as a line end too, so the bytes are counted: a line without its CR,
    // or a last line without an end, makes the file shorter than this sum.
    EXPECT_EQ(log.size(), [&] {
      size_t with_crlf = 0;
      for (const auto& line : lines) with_crlf += line.size() + 2;
      return with_crlf;
    }()) << "every line ends in CR LF";
    for (size_t i = 0; i < lines.size(); i += 3) {
      EXPECT_TRUE(std::regex_match(lines[i], kLogHeadline)) << lines[i];
      EXPECT_EQ(lines[i + 1], kLogProblem);
      EXPECT_EQ(lines[i + 2], kLogRule);
    }
  }
};

TEST_P(ErrorTrapTest, WithoutAConfigurationShowsTheMessageAndLogsIt) {
  ASSERT_NO_FATAL_FAILURE(StartIntoTrap());
  PtySession& s = *session_;
  SCOPED_TRACE(s.ScreenText());

  std::string headline = s.CellText(9, 23, 43);
  EXPECT_TRUE(std::regex_match(headline, kLogHeadline)) << headline;
  EXPECT_EQ(s.CellText(10, 23, static_cast<int>(kHelp.size())), kHelp);
  for (int col = 23; col < 23 + 43; ++col) {
    EXPECT_EQ(s.CellColour(9, col), (PcColour{4, 0, false})) << "row 9 col " << col;
  }
  // The help line begins with a blank at 23, so 24 is its first letter and 23 + 40 - 1 = 62 its
  // last.
  EXPECT_EQ(s.CellColour(10, 24), (PcColour{4, 0, false}));
  EXPECT_EQ(s.CellColour(10, 62), (PcColour{4, 0, false}));
  for (int col = 23; col < 23 + static_cast<int>(kHitSpace.size()); ++col) {
    EXPECT_EQ(s.CellColour(21, col), (PcColour{2, 0, false})) << "row 21 col " << col;
  }
  ExpectNothingElseOnTheScreen(s);
  // The entry must be in the file while the program still waits for the key.
  ExpectLogEntries(1);
  ExpectEndsOnSpace(s);
}

TEST_P(ErrorTrapTest, AnEmptyConfigurationEndsInTheTrapToo) {
  WriteFile(File("TALWICK.CFG"), "");
  ASSERT_NO_FATAL_FAILURE(StartIntoTrap());
  PtySession& s = *session_;
  ExpectLogEntries(1);
  ExpectEndsOnSpace(s);
}

TEST_P(ErrorTrapTest, KeysOtherThanTheSpaceBarAreIgnored) {
  ASSERT_NO_FATAL_FAILURE(StartIntoTrap());
  PtySession& s = *session_;
  // The snapshot needs a finished screen; output still arriving would look like a reaction to a
  // key.
  ASSERT_TRUE(s.WaitForQuiet(milliseconds(200)));
  std::string before = s.ScreenText();
  for (const char* key : {"x", "Q", "\r", "\x7f", "\x1b[A", "\t", "q\r"}) {
    s.Type(key);
    EXPECT_TRUE(s.WaitForQuiet(milliseconds(150)));
    EXPECT_TRUE(s.Running()) << "ended on key " << ::testing::PrintToString(key);
  }
  EXPECT_EQ(s.ScreenText(), before);
  ExpectEndsOnSpace(s);
}

TEST_P(ErrorTrapTest, TwoFailingRunsLeaveSixLines) {
  for (int run = 0; run < 2; ++run) {
    ASSERT_NO_FATAL_FAILURE(StartIntoTrap());
    PtySession& s = *session_;
    ExpectEndsOnSpace(s);
  }
  ExpectLogEntries(2);
}

TEST_P(ErrorTrapTest, AnExistingLogIsAppendedTo) {
  WriteFile(File("ERROR.TXT"), "earlier entry\r\n");
  ASSERT_NO_FATAL_FAILURE(StartIntoTrap());
  PtySession& s = *session_;
  ExpectEndsOnSpace(s);
  std::vector<std::string> lines = ReadLines(File("ERROR.TXT"));
  // One old line and three new ones; ExpectLogEntries cannot check this, since it takes the file
  // to hold whole entries only.
  ASSERT_EQ(lines.size(), 4u) << ReadFile(File("ERROR.TXT"));
  EXPECT_EQ(lines[0], "earlier entry");
  EXPECT_TRUE(std::regex_match(lines[1], kLogHeadline)) << lines[1];
  EXPECT_FALSE(std::filesystem::exists(File("error.txt"))) << "the log got a second spelling";
}

// ROUTE.FD taken by a directory: the Make command and the refresh after an added node
// clear the screen before they touch the route file, so the trap's message stands alone.
TEST_P(ErrorTrapTest, ARouteFileThatCannotBeWrittenShowsTheMessageOnAClearedScreen) {
  struct Path {
    const char* name;
    std::function<::testing::AssertionResult(PtySession&)> steps;
  };
  const Path paths[] = {
      {"make",
       [](PtySession& s) {
         if (auto chosen = Choose(s, "m"); !chosen) return chosen;
         return AnswerAt(s, 11, 25, "[Y] to Make The file", "y");
       }},
      {"add",
       [](PtySession& s) {
         if (auto chosen = Choose(s, "a"); !chosen) return chosen;
         if (auto given = AnswerAt(s, 13, 25, " ", "1:234/9"); !given) return given;
         if (auto confirmed = AnswerAt(s, 11, 20, "Is This Correct? ", "y"); !confirmed) {
           return confirmed;
         }
         for (int row : {10, 12, 14, 16}) {
           if (auto held = AnswerAt(s, row, 40, "", "n"); !held) return held;
         }
         return AnswerAt(s, 18, 18, "Is This Correct? ", "y");
       }},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    // Both paths use the one directory: a log left by the first would give six lines in the
    // second, where ExpectLogEntries(1) wants three.
    std::filesystem::remove_all(File("ROUTE.FD"));
    std::filesystem::remove(File("error.txt"));
    WriteFile(File("TALWICK.CFG"), kConfig);
    WriteFile(File("NODE.DAT"), "1:234/100       YNYN");
    // A directory under this name makes the write fail for root too, which file permissions would
    // not.
    std::filesystem::create_directory(File("ROUTE.FD"));
    PtySession& s = StartTalwick();
    ASSERT_TRUE(path.steps(s));
    ASSERT_TRUE(s.WaitForText(21, 23, kHitSpace)) << s.ScreenText();
    SCOPED_TRACE(s.ScreenText());
    ExpectNothingElseOnTheScreen(s);
    ExpectLogEntries(1);
    ExpectEndsOnSpace(s);
  }
}

// The message ends on row 21, so its positions hold at both heights, and the loops up to s.rows()
// cover the rows below it.
INSTANTIATE_TEST_SUITE_P(Terminals, ErrorTrapTest, ::testing::Values(25, 24), RowsName);

}  // namespace
}  // namespace talwick::testing
