/*
 * Runs EditNodeDialog on scripted keys against a three-record NODE.DAT and checks the outcome, the
 * whole file and the screens. The record being edited is the middle one, so a rewrite that moved
 * or damaged a neighbour would show. The table test follows each answer to where it leads, either
 * a return or a prompt still waiting. The later tests give one answer per read and look at single
 * prompts by their index in the order of waits.
 */
#include "dialogs/edit_dialog.h"

#include <gtest/gtest.h>

#include "dialogs/dialog_test_support.h"

namespace talwick {
namespace {

constexpr std::string_view kNodePrompt = "What is The Nodes Number? {Q} to Quit ";
constexpr std::string_view kWillYouHold = "Will You Hold This Nodes Files/Mail In This Event";
constexpr std::string_view kNotFound = "Can Not Find That Node...";

const std::string kFirst = Record("1:1/1", "nnnn");
// Mixed case and an odd letter: the screen must show YNXY while the file keeps yNxy until a
// confirmed rewrite.
const std::string kMiddle = Record("Abc/2", "yNxy");
const std::string kLast = Record("1:3/3", "NNNN");
const std::string kThree = kFirst + kMiddle + kLast;

using EditDialogTest = DialogTest;

TEST_F(EditDialogTest, EachAnswerAtEachPrompt) {
  constexpr EditOutcome kEdited = EditOutcome::kEdited, kQuit = EditOutcome::kQuit;
  struct Case {
    std::string keys;
    bool returns;         // else still asking, with `shown` at row, column
    EditOutcome outcome;  // once it returned
    std::string middle;   // the second record afterwards
    int row = 0, col = 0;
    std::string_view shown = {};
  };
  // A record takes the first letter of each answer as typed, and n for an empty one: Yes, n, Enter
  // and x are stored as Ynnx. At the confirmation only n and q hold the rewrite back, so "ok" lets
  // it go ahead. In rows that do not return, the outcome is a filler that is not compared.
  const Case cases[] = {
      // letter case counts
      {Keys().Address("q"), true, kQuit, kMiddle},
      {Keys().Address("abc/2"), false, kQuit, kMiddle, 6, 20, kNotFound},
      // trailing blanks
      {Keys().Address("\"Abc/2 \""), false, kQuit, kMiddle, 18, 18, kWillYouHold},
      // Enter means n
      {Keys().Address("Abc/2").EmptyHolds().Confirm("").Another(""), true, kEdited,
       Record("Abc/2", "nnnn")},
      {Keys().Address("Abc/2").Holds({"Yes", "n", "", "x"}).Confirm("ok").Another("no"), true,
       kEdited, Record("Abc/2", "Ynnx")},
      {Keys().Address("Abc/2").Holds({"y", "q"}), true, kQuit, kMiddle},
      {Keys().Address("Abc/2").Holds({"y", "y", "y", "Q"}), true, kQuit, kMiddle},
      {Keys().Address("Abc/2").Holds({"y", "y", "y", "y"}).Confirm("q"), true, kQuit, kMiddle},
      {Keys().Address("Abc/2").Holds({"y", "y", "y", "y"}).Confirm("n"), false, kQuit, kMiddle, 10,
       40, "Y"},
      {Keys()
           .Address("Abc/2")
           .Holds({"n", "n", "n", "n"})
           .Confirm("n")
           .Holds({"n", "n", "n", "n"})
           .Confirm("")
           .Another(""),
       true, kEdited, Record("Abc/2", "nnnn")},
      {Keys().Address("Abc/2").Holds({"n", "n", "n", "n"}).Confirm("").Another("y"), false, kEdited,
       Record("Abc/2", "nnnn"), 18, 18, kNodePrompt},
      // The first rewrite stands, but quitting the next node ends as quit.
      {Keys().Address("Abc/2").Holds({"n", "n", "n", "n"}).Confirm("").Another("y").Address("q"),
       true, kQuit, Record("Abc/2", "nnnn")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Written afresh because an earlier row may have changed the middle record.
    WriteNodes(kThree);
    console.typed.clear();
    terminal.Type(c.keys);
    // Starts as kEdited, the first enumerator, so the rows that expect kQuit prove that the dialog
    // returned it.
    EditOutcome outcome{};
    EXPECT_EQ(Run([&] { outcome = EditNodeDialog(console, disk_); }), c.returns);
    if (c.returns) {
      EXPECT_EQ(outcome, c.outcome);
    }
    EXPECT_EQ(Nodes(), kFirst + c.middle + kLast);  // in place, the others untouched
    if (c.returns) {
      ExpectLeftCleared();
    } else {
      EXPECT_EQ(Text(console.screen, c.row, c.col, c.shown.size()), c.shown);
    }
  }
}

TEST_F(EditDialogTest, StoredFlagsAreShownUpperCasedAndShownAgainAfterN) {
  WriteNodes(kThree);
  // Twelve answers for twelve waits: the address (shot 0), four holds (1 to 4), N at the
  // confirmation (5), four holds again (6 to 9), the second confirmation (10) and the offer of
  // another node (11).
  Answers({"Abc/2\r", "n\r", "\r", "n\r", "yes\r", "N\r", "\r", "\r", "\r", "\r", "\r", "\r"});
  EditOutcome outcome{};
  EXPECT_TRUE(Run([&] { outcome = EditNodeDialog(console, disk_); }));
  // These flags come from the second round, where Enter was given four times. The "yes" of the
  // first round was never written.
  EXPECT_EQ(Nodes(), kFirst + Record("Abc/2", "nnnn") + kLast);

  const Screen& prompt = Shot(0);
  EXPECT_EQ(Text(prompt, 18, 18, kNodePrompt.size()), kNodePrompt);
  EXPECT_EQ(prompt.at(18, 18).colour, kYellow);

  const int rows[] = {10, 12, 14, 16};
  const std::string stored_shown = "YNXY";
  // Both shots are the first hold prompt of a round, before an answer covers a flag. Shot 6 shows
  // YNXY again and not the answers just refused, since the screen is redrawn from the stored
  // record.
  for (size_t shot : {1u, 6u}) {  // the node screen, and again after N
    const Screen& node = Shot(shot);
    EXPECT_EQ(Text(node, 8, 40, 5), "ABC/2");
    EXPECT_EQ(node.at(8, 40).colour, kYellow);
    EXPECT_EQ(Text(node, 18, 18, kWillYouHold.size()), kWillYouHold);
    EXPECT_EQ(node.at(18, 18).colour, kYellow);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Text(node, rows[i], 40, 1), stored_shown.substr(i, 1));
      EXPECT_EQ(node.at(rows[i], 40).colour, kWhite);
    }
  }
  // Each answer upper-cased over the flag it was typed on; Enter shows N.
  const Screen& confirmation = Shot(5);
  EXPECT_EQ(Text(confirmation, 10, 40, 1), "N");
  EXPECT_EQ(Text(confirmation, 12, 40, 1), "N");
  // The answer is shown whole, though only its first letter would go into the record.
  EXPECT_EQ(Text(confirmation, 16, 40, 3), "YES");
  EXPECT_EQ(confirmation.at(16, 40).colour, kYellow);
  // The hold question that stood here is 49 characters long. The new prompt has 17, so the other
  // 32 must have been blanked or the old text would show behind it.
  EXPECT_EQ(Text(confirmation, 18, 18, 49), "Is This Correct? " + std::string(32, ' '));

  const Screen& another = Shot(11);
  EXPECT_EQ(Text(another, 18, 18, 49),
            "Do You Wish to Edit Another Node? {y/N} " + std::string(9, ' '));
  EXPECT_EQ(another.at(18, 18).colour, kYellow);
  EXPECT_EQ(Text(another, 8, 1, 80), std::string(80, ' '));  // on a cleared screen
  EXPECT_EQ(outcome, EditOutcome::kEdited);
}

TEST_F(EditDialogTest, NotFoundBlinksRedAndTheQuitAfterItEndsAsQuit) {
  WriteNodes(kThree);
  // The stored node is Abc/2, and the edit search is exact, so ABC/2 is not found. Enter and the
  // space bar arrive in one read: Enter is dropped, the blank ends the wait, and shot 2 is already
  // the node prompt.
  Answers({"ABC/2\r", "\r ", Keys().Address("q")});
  EditOutcome outcome{};
  EXPECT_TRUE(Run([&] { outcome = EditNodeDialog(console, disk_); }));
  const Screen& not_found = Shot(1);
  EXPECT_EQ(Text(not_found, 6, 20, kNotFound.size()), kNotFound);
  EXPECT_EQ(not_found.at(6, 20).colour, kBlinkingRed);
  EXPECT_EQ(Text(not_found, 21, 23, 29), "Hit Space Bar to Continue....");
  EXPECT_EQ(not_found.at(21, 23).colour, kGreen);
  EXPECT_EQ(Text(Shot(2), 18, 18, kNodePrompt.size()), kNodePrompt);
  EXPECT_EQ(outcome, EditOutcome::kQuit);
  EXPECT_EQ(Nodes(), kThree);
}

// No list is written here, so the search meets a directory without NODE.DAT and must treat it as a
// node not found.
TEST_F(EditDialogTest, MissingListFindsNothing) {
  Answers({"1:1/1\r", " ", Keys().Address("q")});
  EXPECT_TRUE(Run([&] { EditNodeDialog(console, disk_); }));
  EXPECT_EQ(Text(Shot(1), 6, 20, kNotFound.size()), kNotFound);
  EXPECT_EQ(Nodes(), "(missing)");  // the search made no file
}

}  // namespace
}  // namespace talwick
