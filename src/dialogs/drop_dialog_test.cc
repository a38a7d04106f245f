/*
 * Runs DropNodeDialog on scripted keys over a real NODE.DAT in a temporary directory, and checks
 * the outcome it returns, the file it leaves and the screens it showed. The table test gives a
 * row's keys in one go and looks only at the end state. The screen tests type one answer per read,
 * so the k-th wait for keys can be looked up with Shot(k). A script that ends early is a way to
 * test too: Run then gives false and the dialog is known to be still asking.
 */
#include "dialogs/drop_dialog.h"

#include <gtest/gtest.h>

#include "dialogs/dialog_test_support.h"

namespace talwick {
namespace {

constexpr std::string_view kWhatNode = "What Node Do You";
constexpr std::string_view kNotFound = "That Node Does Not exist...";

// The flags mix letter cases, blanks and odd letters, so a removal that tidied the records it
// keeps would fail the exact comparison of the file.
const std::string kFirst = Record("1:1/1", "yYnN");
const std::string kMiddle = Record("Abc/2", "nyxy");
const std::string kLast = Record("1:3/3", " n y");
const std::string kThree = kFirst + kMiddle + kLast;
// Marks a list file that does not exist, both as a starting state and as what Nodes() gives for
// it. It differs from "", the empty file left after the last node is dropped.
const std::string kMissing = "(missing)";

using DropDialogTest = DialogTest;

TEST_F(DropDialogTest, EachAnswerAtEachPrompt) {
  struct Case {
    std::string before;
    std::string keys;
    bool returns;         // else still asking
    DropOutcome outcome;  // once it returned
    std::string after;
  };
  constexpr DropOutcome kNow = DropOutcome::kMakeNow, kNotNow = DropOutcome::kNotNow;
  // Where the second answer is not y, the outcome is kNotNow but the record is gone, because the
  // removal comes before the route file question. In the row holding both Abc/2 and ABC/2, typing
  // abc/2 leaves only 1:1/1: one drop takes out each record that matches in any letter case.
  const Case cases[] = {
      {kThree, Keys().Address("q"), true, kNotNow, kThree},
      {kThree, Keys().Address("Abc/2").Confirm("q"), true, kNotNow, kThree},
      {kThree, Keys().Address("Abc/2").Confirm(""), false, kNotNow, kThree},  // only Y goes on
      {kThree, Keys().Address("Abc/2").Confirm("n"), false, kNotNow, kThree},
      {kThree, Keys().Address("Abc/2").Confirm("yes"), false, kNotNow, kThree},
      // any letter case is found
      {kThree, Keys().Address("aBC/2").Confirm("y").Confirm("y"), true, kNow, kFirst + kLast},
      {kThree, Keys().Address("Abc/2").Confirm("Y").Confirm("n"), true, kNotNow, kFirst + kLast},
      {kThree, Keys().Address("Abc/2").Confirm("Y").Confirm(""), true, kNotNow, kFirst + kLast},
      {kThree, Keys().Address("Abc/2").Confirm("Y").Confirm("q"), true, kNotNow, kFirst + kLast},
      {kThree, Keys().Address("Abc/2").Confirm("Y").Confirm("maybe"), true, kNotNow,
       kFirst + kLast},
      {kThree, Keys().Address("1:1/1").Confirm("y").Confirm("Y"), true, kNow, kMiddle + kLast},
      {kThree, Keys().Address("1:3/3").Confirm("y").Confirm("Y"), true, kNow, kFirst + kMiddle},
      {kFirst, Keys().Address("1:1/1").Confirm("y").Confirm("Y"), true, kNow, ""},
      {kMiddle + kFirst + Record("ABC/2", "nnnn"),
       Keys().Address("abc/2").Confirm("y").Confirm("Y"), true, kNow, kFirst},
      {kThree, Keys().Address("9:9/9").Confirm("y"), false, kNotNow, kThree},  // not found
      {kMissing, Keys().Address("1:1/1").Confirm("y"), false, kNotNow, kMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // An earlier row has left a NODE.DAT behind, so it must be deleted for this row to start
    // without one.
    if (c.before == kMissing) {
      std::filesystem::remove(File("NODE.DAT"));
    } else {
      WriteNodes(c.before);
    }
    // The rows share one console. Input left over from an earlier row would otherwise answer this
    // row's prompts.
    console.typed.clear();
    terminal.Type(c.keys);
    // Value-initialised, this is kMakeNow, the first enumerator, so a row that expects kNotNow
    // passes only if the dialog really returned it.
    DropOutcome outcome{};
    EXPECT_EQ(Run([&] { outcome = DropNodeDialog(console, disk_); }), c.returns);
    // When the script runs out, the exception skips the assignment and outcome says nothing about
    // the dialog.
    if (c.returns) {
      EXPECT_EQ(outcome, c.outcome);
    }
    EXPECT_EQ(Nodes(), c.after);
    // No NODE.NEW, no route file; a missing list is not made.
    EXPECT_EQ(Files(),
              c.before == kMissing ? std::set<std::string>{} : std::set<std::string>{"NODE.DAT"});
    if (c.returns) ExpectLeftCleared();
  }
}

// The three reads meet three prompts: shot 0 is the question, shot 1 the confirmation, and shot 2
// the question again after the empty confirmation.
TEST_F(DropDialogTest, QuestionScreenAndItsEcho) {
  WriteNodes(kThree);
  Answers({"abc/2\r", "\r", "Q\r"});
  EXPECT_TRUE(Run([&] { DropNodeDialog(console, disk_); }));

  const Screen& question = Shot(0);
  EXPECT_EQ(Text(question, 9, 25, 27), "Enter Node # or \"Q\" to Quit");
  EXPECT_EQ(question.at(9, 25).colour, kWhite);
  EXPECT_EQ(Text(question, 12, 25, 16), kWhatNode);
  EXPECT_EQ(question.at(12, 25).colour, kYellow);
  EXPECT_EQ(Text(question, 13, 25, 15), " Wish to Drop? ");
  EXPECT_EQ(question.at(13, 25).colour, kYellow);
  EXPECT_EQ(question.cursor_row(), 13);
  // The prompt is 15 characters from column 25, so typing starts at column 40.
  EXPECT_EQ(question.cursor_col(), 40);

  const Screen& confirmation = Shot(1);
  EXPECT_EQ(Text(confirmation, 12, 25, 18), std::string(18, ' '));
  EXPECT_EQ(confirmation.at(12, 25).colour, kLightGrey);
  EXPECT_EQ(Text(confirmation, 13, 25, 28), "abc/2" + std::string(23, ' '));  // as typed
  EXPECT_EQ(confirmation.at(13, 25).colour, kYellow);
  // The address fills columns 25 to 29. Column 30 is the first one after it and keeps the light
  // grey of the 28 blanks written before the address.
  EXPECT_EQ(confirmation.at(13, 30).colour, kLightGrey);
  EXPECT_EQ(Text(confirmation, 11, 23, 17), "Is This Correct? ");
  EXPECT_EQ(confirmation.at(11, 23).colour, kWhite);

  EXPECT_EQ(Text(Shot(2), 12, 25, 16), kWhatNode);  // the empty answer asks afresh
  EXPECT_EQ(Text(Shot(2), 13, 25, 15), " Wish to Drop? ");
  EXPECT_EQ(Text(Shot(2), 13, 40, 5), Text(Shot(0), 13, 40, 5));  // the old answer is gone
}

TEST_F(DropDialogTest, NotFoundScreenWaitsForTheSpaceBar) {
  WriteNodes(kThree);
  // Shot 2 is the message as it first appears. Shot 3 is the next wait, after x and Enter were
  // read without ending it, and the blank then leads to the question in shot 4.
  Answers({"9:9/9\r", "y\r", "x\r", " ", Keys().Address("q")});
  DropOutcome outcome{};
  EXPECT_TRUE(Run([&] { outcome = DropNodeDialog(console, disk_); }));
  EXPECT_EQ(outcome, DropOutcome::kNotNow);
  EXPECT_EQ(Nodes(), kThree);
  for (const Screen* shot : {&Shot(2), &Shot(3)}) {  // x and Enter are dropped
    EXPECT_EQ(Text(*shot, 6, 20, kNotFound.size()), kNotFound);
    EXPECT_EQ(shot->at(6, 20).colour, kRed);
    EXPECT_EQ(Text(*shot, 21, 23, 29), "Hit Space Bar to Continue....");
    EXPECT_EQ(shot->at(21, 23).colour, kGreen);
    EXPECT_EQ(Text(*shot, 12, 1, 80), std::string(80, ' '));
  }
  EXPECT_EQ(Text(Shot(4), 12, 25, 16), kWhatNode);
}

TEST_F(DropDialogTest, ExplanationScreenAfterTheRemoval) {
  WriteNodes(kThree);
  Answers({"1:1/1\r", "y\r", "y\r"});
  EXPECT_TRUE(Run([&] { DropNodeDialog(console, disk_); }));
  EXPECT_EQ(Nodes(), kMiddle + kLast);  // removed before the question was asked

  // The third wait for keys, after the address and its confirmation.
  const Screen& screen = Shot(2);
  struct Piece {
    int row, col;
    std::string_view text;
    Colour colour;
  };
  // One entry for each run of a single colour. On row 10 the runs join without a gap: ROUTE.FD
  // takes columns 25 to 32, the 14 characters after it columns 33 to 46, and the green part starts
  // at 47.
  const Piece pieces[] = {
      {8, 25, "Now you must make a new ROUTE.FD file", kWhite},
      {9, 25, "I will now make a backup of your ", kWhite},
      {10, 25, "ROUTE.FD", kYellow},
      {10, 33, " and rename it", kWhite},
      {10, 47, " nnnn.FD", kGreen},
      {11, 25, "nnn being the date. You must do this for", kWhite},
      {12, 25, "the changes You just made take affect...", kWhite},
      {13, 25, "Do you wish to do this now? ", kWhite},
      {14, 25, "[", kWhite},
      {14, 26, "Q", kYellow},
      {14, 27, "] to Quit", kWhite},
      {15, 25, "[", kWhite},
      {15, 26, "Y", kYellow},
      {15, 27, "] to Continue", kWhite},
  };
  for (const Piece& piece : pieces) {
    SCOPED_TRACE(piece.text);
    EXPECT_EQ(Text(screen, piece.row, piece.col, piece.text.size()), piece.text);
    // Colour is held per cell, so each character is checked and not just the first of the piece.
    for (size_t i = 0; i < piece.text.size(); ++i) {
      EXPECT_EQ(screen.at(piece.row, piece.col + static_cast<int>(i)).colour, piece.colour);
    }
  }
  EXPECT_EQ(screen.cursor_row(), 15);
  EXPECT_EQ(screen.cursor_col(), 40);
  EXPECT_EQ(console.colour, kLightGrey);
}

}  // namespace
}  // namespace talwick
