/*
 * Plays typed keys into SetUpDialog, then checks the files it leaves and the screens the operator
 * saw. The fixture supplies the console, the terminal and the disk directory. Answers() takes one
 * string per question, and Shot(n) is the screen as string n, counted from 0, was awaited, so a
 * question added to the dialog shifts the later shot numbers. Run() is true when the dialog
 * returned and false when it was still asking after the last key.
 */
#include "dialogs/setup_dialog.h"

#include <gtest/gtest.h>

#include "dialogs/dialog_test_support.h"

namespace talwick {
namespace {

// Finding this text at row 18, column 18 means that the node screen awaits an address: the dialog
// blanks it once the address is read.
constexpr std::string_view kNodeToAdd = "The Node to Add to Your ROUTE.FD";
constexpr std::string_view kWillYouHold = "Will You Hold This Nodes Files/Mail In This Event";

using SetUpDialogTest = DialogTest;

// Shots 0 to 3 are the configuration, 4 to 10 the first node (address, four hold answers,
// confirmation, another node) and 11 to 17 the second. The last empty answer ends the dialog,
// because only a Y there asks for another node.
TEST_F(SetUpDialogTest, FromAnEmptyDirectory) {
  Answers({"1:234/567\r", "\"  The Board  \"\r", "Joe Sysop\r", "\r",  // configuration
           "1:2/3\r", "y\r", "\r", "N\r", "xyz\r", "\r", "y\r",        // first node
           "abc/4\r", "\r", "\r", "\r", "\r", "\r", "\r"});            // second node
  EXPECT_TRUE(Run([&] { SetUpDialog(console, disk_); }));
  // Blanks typed inside the quotes are kept in front and dropped at the end, and the quotes
  // themselves are not stored.
  EXPECT_EQ(ReadWholeFile(File("TALWICK.CFG")), "1:234/567\r\n  The Board\r\nJoe Sysop\r\n");
  // Hold answers as typed, first character only; an empty one is a blank flag.
  EXPECT_EQ(Nodes(), Record("1:2/3", "y Nx") + Record("abc/4", "    "));
  EXPECT_EQ(Files(), (std::set<std::string>{"NODE.DAT", "TALWICK.CFG"}));  // no route file
  ExpectLeftCleared();

  const Screen& address = Shot(0);
  EXPECT_EQ(address.cursor_row(), 9);
  EXPECT_EQ(address.cursor_col(), 41);

  // An answer turns yellow one shot after it was awaited, since the dialog rewrites it only after
  // reading it.
  const Screen& bbs = Shot(1);
  EXPECT_EQ(Text(bbs, 9, 41, 9), "1:234/567");
  EXPECT_EQ(bbs.at(9, 41).colour, kYellow);
  EXPECT_EQ(bbs.cursor_row(), 11);
  EXPECT_EQ(bbs.cursor_col(), 41);

  const Screen& sysop = Shot(2);
  EXPECT_EQ(Text(sysop, 11, 41, 11), "  The Board");  // leading blanks kept
  EXPECT_EQ(sysop.at(11, 41).colour, kYellow);
  EXPECT_EQ(Text(sysop, 16, 18, 32), "This Is Your FIRST and LAST Name");
  EXPECT_EQ(sysop.at(16, 18).colour, kYellow);
  EXPECT_EQ(sysop.cursor_row(), 13);

  const Screen& confirmation = Shot(3);
  EXPECT_EQ(Text(confirmation, 13, 41, 9), "Joe Sysop");
  EXPECT_EQ(confirmation.at(13, 41).colour, kYellow);
  // The question's 21 characters and 11 blanks make up the 32 of the hint that stood here, so
  // nothing of the hint may be left.
  EXPECT_EQ(Text(confirmation, 16, 18, 32), "Is All This Correct? " + std::string(11, ' '));
  EXPECT_EQ(confirmation.at(16, 18).colour, kYellow);

  const Screen& node = Shot(4);
  EXPECT_EQ(Text(node, 18, 18, kNodeToAdd.size()), kNodeToAdd);
  EXPECT_EQ(node.at(18, 18).colour, kYellow);
  EXPECT_EQ(node.cursor_row(), 8);
  EXPECT_EQ(node.cursor_col(), 40);

  // Shot 5 awaits the first hold answer and this one the second, so the first, typed as y, already
  // stands at row 10 as Y.
  const Screen& hold_b = Shot(6);
  EXPECT_EQ(Text(hold_b, 8, 40, 5), "1:2/3");
  EXPECT_EQ(hold_b.at(8, 40).colour, kYellow);
  EXPECT_EQ(Text(hold_b, 18, 18, 49), kWillYouHold);
  EXPECT_EQ(Text(hold_b, 10, 40, 1), "Y");
  EXPECT_EQ(hold_b.at(10, 40).colour, kYellow);

  const Screen& node_confirmation = Shot(9);
  EXPECT_EQ(Text(node_confirmation, 16, 40, 3), "XYZ");
  // The hold question is 49 characters long: 17 of the confirmation and 32 blanks must cover it,
  // and below 41 of the next question and 8 blanks.
  EXPECT_EQ(Text(node_confirmation, 18, 18, 49), "Is This Correct? " + std::string(32, ' '));
  EXPECT_EQ(Text(Shot(10), 18, 18, 49),
            "Do You Wish to Add Another Node? {Y/n/q} " + std::string(8, ' '));
  EXPECT_EQ(Text(Shot(12), 8, 40, 5), "ABC/4");  // upper-cased on the screen only
}

// The first three sets of keys quit at the address, the board name and the sysop name; the fourth
// quits at the address with further answers still waiting.
TEST_F(SetUpDialogTest, QuitDuringTheConfigurationLeavesTheFileUntouched) {
  for (std::string keys : {Keys().Answer("q"), Keys().Answer("1:1/1").Answer("Q"),
                           Keys().Answer("1:1/1").Answer("BBS").Answer("q"),
                           Keys().Configuration("Q", "BBS", "Joe").Confirm("")}) {
    SCOPED_TRACE(keys);
    // Put back in each round, so that a write in any of them shows.
    WriteWholeFile(File("TALWICK.CFG"), "old\r\n");
    console.typed.clear();
    terminal.Type(keys);
    EXPECT_TRUE(Run([&] { SetUpDialog(console, disk_); }));
    EXPECT_EQ(ReadWholeFile(File("TALWICK.CFG")), "old\r\n");
    EXPECT_EQ(Files(), std::set<std::string>{"TALWICK.CFG"});  // no node asked
    ExpectLeftCleared();
  }
}

// Shots 0 to 3 are the first round and 4 to 7 the second, which makes shot 8 the node screen. The
// rounds give different answers, so the file shows which one was written.
TEST_F(SetUpDialogTest, NAtTheConfirmationAsksAllThreeAgain) {
  Answers({"1:1/1\r", "One\r", "Ann\r", "n\r", "2:2/2\r", "Two\r", "Bob\r", "q\r", "q\r"});
  EXPECT_TRUE(Run([&] { SetUpDialog(console, disk_); }));
  // Q at the confirmation writes the file and goes on to the node entry.
  EXPECT_EQ(ReadWholeFile(File("TALWICK.CFG")), "2:2/2\r\nTwo\r\nBob\r\n");
  EXPECT_EQ(Text(Shot(4), 9, 41, 5), Text(Shot(0), 9, 41, 5));  // a fresh screen
  EXPECT_EQ(Shot(4).cursor_row(), 9);
  EXPECT_EQ(Text(Shot(8), 18, 18, kNodeToAdd.size()), kNodeToAdd);
  EXPECT_EQ(Nodes(), "(missing)");
}

// Each case lists the keys from the node screen on, typed behind the same finished configuration.
TEST_F(SetUpDialogTest, EachAnswerAtTheNodeEntry) {
  const std::string kConfiguration = Keys().Configuration("1:1/1", "BBS", "Sysop").Confirm("");
  struct Case {
    std::string keys;
    bool returns;  // else still asking, with `shown` at row 18, column 18
    std::string nodes;
    std::string_view shown = {};
  };
  // A node is stored only after its confirmation, so Q or N up to there leaves no NODE.DAT. Other
  // confirmations accept, be it "ok" or an empty one.
  const Case cases[] = {
      {Keys().Address("q"), true, "(missing)"},
      // Q at the third hold question
      {Keys().Address("1:2/3").Holds({"y", "y", "q"}), true, "(missing)"},
      {Keys().Address("1:2/3").Holds({"y", "y", "y", "y"}).Confirm("q"), true, "(missing)"},
      {Keys().Address("1:2/3").Holds({"y", "y", "y", "y"}).Confirm("n"), false, "(missing)",
       kNodeToAdd},
      {Keys()
           .Address("1:2/3")
           .Holds({"y", "y", "y", "y"})
           .Confirm("n")
           .Address("1:2/4")
           .Holds({"n", "n", "n", "n"})
           .Confirm("")
           .Another(""),
       true, Record("1:2/4", "nnnn")},
      {Keys().Address("1:2/3").Holds({"yes", "", "", ""}).Confirm("ok").Another("n"), true,
       Record("1:2/3", "y   ")},
      {Keys().Address("1:2/3").EmptyHolds().Confirm("").Another("q"), true,
       Record("1:2/3", "    ")},
      {Keys().Address("1:2/3").EmptyHolds().Confirm("").Another("y"), false,
       Record("1:2/3", "    "), kNodeToAdd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Three of the cases store 1:2/3; with the list left in place, the later ones would be refused
    // as duplicates.
    std::filesystem::remove(File("NODE.DAT"));
    console.typed.clear();
    terminal.Type(kConfiguration + c.keys);
    EXPECT_EQ(Run([&] { SetUpDialog(console, disk_); }), c.returns);
    EXPECT_EQ(Nodes(), c.nodes);
    // The configuration is written before the first node is asked for, so it stands however the
    // node entry ends.
    EXPECT_EQ(ReadWholeFile(File("TALWICK.CFG")), "1:1/1\r\nBBS\r\nSysop\r\n");
    if (!c.returns) {
      EXPECT_EQ(Text(console.screen, 18, 18, c.shown.size()), c.shown);
    }
    EXPECT_FALSE(fs::exists(File("ROUTE.FD")));
  }
}

// The typed abc/4 meets the stored ABC/4 because letter case is ignored. The answers are n where
// the stored flags are y, so a refusal that changed the record would show.
TEST_F(SetUpDialogTest, AnAddressTheListHoldsIsRefused) {
  const std::string stored = Record("ABC/4", "yyyy");
  WriteNodes(stored);
  Answers({"1:1/1\r", "BBS\r", "Sysop\r", "\r", "abc/4\r", "n\r", "n\r", "n\r", "n\r", "\r", "x ",
           "q\r"});
  EXPECT_TRUE(Run([&] { SetUpDialog(console, disk_); }));
  EXPECT_EQ(Nodes(), stored);
  // Shots 4 to 9 are the refused node, which makes shot 10 the notice that waits for the space
  // bar.
  const Screen& duplicate = Shot(10);
  EXPECT_EQ(Text(duplicate, 6, 20, 21), "Node already exist...");
  EXPECT_EQ(duplicate.at(6, 20).colour, kRed);
  EXPECT_EQ(Text(duplicate, 21, 23, 29), "Hit Space Bar to Continue....");
  EXPECT_EQ(duplicate.at(21, 23).colour, kGreen);
  EXPECT_EQ(Text(Shot(11), 18, 18, kNodeToAdd.size()), kNodeToAdd);  // the node screen
}

// Compared as it will be stored: an address longer than 16 characters is the node it
// is cut to.
TEST_F(SetUpDialogTest, ALongAddressIsStoredOnce) {
  const std::string kLong = "1:234/5678.90123";  // 16 characters
  terminal.Type(Keys().Configuration("1:1/1", "BBS", "Sysop").Confirm(""));
  terminal.Type(Keys().Address(kLong + "4").EmptyHolds().Confirm("").Another("y"));
  // The duplicate screen, then the node screen.
  terminal.Type(Keys().Address(kLong + "5").EmptyHolds().Confirm("").Press(" "));
  terminal.Type(Keys().Address("q"));
  EXPECT_TRUE(Run([&] { SetUpDialog(console, disk_); }));
  // The two typed addresses differ only in their 17th character, which the record does not hold,
  // so the second is refused.
  EXPECT_EQ(Nodes(), Record(kLong, "    "));
}

}  // namespace
}  // namespace talwick
