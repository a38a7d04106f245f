/*
 * Runs AddNodesDialog against scripted keystrokes and a scratch directory, then checks what it
 * left in NODE.DAT, in the route files and on the screen. Keys are queued through terminal.Type,
 * or through Answers when a test wants to look at the screens in between. With Answers, Shot(n) is
 * the screen as it stood when entry n, counted from 0, was about to be typed, so adding or
 * splitting an entry shifts the later Shot numbers. Run tells whether the dialog returned or was
 * still asking when the keys ran out.
 */
#include "dialogs/add_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialogs/dialog_test_support.h"
#include "nodes/node_list.h"
#include "route/route_text.h"

namespace talwick {
namespace {

// These three texts are 27, 49 and 41 characters long. The widths and the counts of blanks in the
// screen checks below are derived from those lengths.
constexpr std::string_view kEnterNode = "Enter Node # or \"Q\" to Quit";
constexpr std::string_view kWillYouHold = "Will You Hold This Nodes Files/Mail In This Event";
constexpr std::string_view kAddAnother = "Do You Wish to Add Another Node? {Y/n/q} ";

// The route file as the dated backup keeps it: every line's trailing blanks removed.
std::string WithoutTrailingBlanks(std::string_view text) {
  std::string kept;
  while (!text.empty()) {
    // The text has to end in "\r\n". Without it `end` would be npos, and end + 2 would wrap round
    // to 1.
    size_t end = text.find("\r\n");
    std::string_view line = text.substr(0, end);
    size_t last = line.find_last_not_of(' ');
    // "ab  " has its last non-blank at 1 and keeps 2 characters. A line of blanks alone gives npos
    // and is kept as an empty line.
    kept += line.substr(0, last == std::string_view::npos ? 0 : last + 1);
    kept += "\r\n";
    text.remove_prefix(end + 2);
  }
  return kept;
}

// Built from the same bytes as Record, so the expected route text starts from the record that the
// expected NODE.DAT holds.
NodeRecord Node(std::string_view address, std::string_view flags) {
  return RecordFromBytes(Record(address, flags));
}

using AddDialogTest = DialogTest;

// Each case stops at, or just after, one prompt. At the confirmations only a lone N or Q has an
// effect, so "", "ok" and "qq" all go on. At the last prompt only Y goes round again, so "", "n"
// and "q" all end the dialog. Hold answers are stored by their first character with its case kept:
// "yes", "N", "x" and "" become "yNxn".
TEST_F(AddDialogTest, EachAnswerAtEachPrompt) {
  // What Nodes() gives when there is no NODE.DAT. A case that stops before the store must not even
  // create the file.
  const std::string kMissing = "(missing)";
  struct Case {
    std::string keys;
    bool returns;       // else still asking, with `shown` at row, column
    std::string nodes;  // NODE.DAT afterwards
    // Read only when `returns` is false; a case that returns is checked for the cleared screen
    // instead.
    int row = 0, col = 0;
    std::string_view shown = {};
  };
  const Case cases[] = {
      {Keys().Address("q"), true, kMissing},
      // editor screen again
      {Keys().Address("1:2/3").Confirm("n"), false, kMissing, 9, 25, kEnterNode},
      {Keys().Address("1:2/3").Confirm("q"), true, kMissing},
      // the empty answer goes on
      {Keys().Address("1:2/3").Confirm(""), false, "(missing)", 18, 18, kWillYouHold},
      {Keys().Address("1:2/3").Confirm("qq"), false, "(missing)", 18, 18, kWillYouHold},
      // Q at the third hold question
      {Keys().Address("1:2/3").Confirm("").Holds({"y", "y", "q"}), true, "(missing)"},
      {Keys().Address("1:2/3").Confirm("").Holds({"y", "y", "y", "y"}).Confirm("q"), true,
       "(missing)"},
      {Keys().Address("1:2/3").Confirm("").Holds({"y", "y", "y", "y"}).Confirm("n"), false,
       "(missing)", 18, 18, kWillYouHold},
      {Keys()
           .Address("1:2/3")
           .Confirm("")
           .Holds({"y", "y", "y", "y"})
           .Confirm("n")
           .Holds({"n", "N", "", ""})
           .Confirm(""),
       false, Record("1:2/3", "nNnn"), 18, 18,
       kAddAnother},  // only the second round's answers count
      {Keys().Address("1:2/3").Confirm("").Holds({"yes", "N", "x", ""}).Confirm("ok"), false,
       Record("1:2/3", "yNxn"), 18, 18, kAddAnother},
      {Keys().Address("1:2/3").Confirm("").EmptyHolds().Confirm("").Another("y"), false,
       Record("1:2/3", "nnnn"), 9, 25, kEnterNode},
      {Keys().Address("1:2/3").Confirm("").EmptyHolds().Confirm("").Another("n"), true,
       Record("1:2/3", "nnnn")},
      {Keys().Address("1:2/3").Confirm("").EmptyHolds().Confirm("").Another(""), true,
       Record("1:2/3", "nnnn")},
      {Keys().Address("1:2/3").Confirm("").EmptyHolds().Confirm("").Another("q"), true,
       Record("1:2/3", "nnnn")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // All cases share one fixture, so files and typing left by the case before must go. A ROUTE.FD
    // found afterwards is then this case's own work.
    std::filesystem::remove(File("NODE.DAT"));
    std::filesystem::remove(File("ROUTE.FD"));
    console.typed.clear();
    terminal.Type(c.keys);
    EXPECT_EQ(Run([&] { AddNodesDialog(console, disk_, configuration, clock); }), c.returns);
    EXPECT_EQ(Nodes(), c.nodes);
    if (c.returns) {
      ExpectLeftCleared();
    } else {
      EXPECT_EQ(Text(console.screen, c.row, c.col, c.shown.size()), c.shown);
    }
    // The route file is renewed exactly when a node was stored.
    EXPECT_EQ(fs::exists(File("ROUTE.FD")), c.nodes.size() == 20);
  }
}

// The eight entries answer the address, its confirmation, the four hold questions, their
// confirmation and the offer of another node. Shots 2 to 5 are therefore the hold questions, and
// Shot(6) and Shot(7) the last two prompts.
TEST_F(AddDialogTest, WhatIsShownOverTheAnswers) {
  Answers({"abc/1\r", "\r", "yes\r", "Y\r", "\r", "\r", "\r", "\r"});
  EXPECT_TRUE(Run([&] { AddNodesDialog(console, disk_, configuration, clock); }));
  EXPECT_EQ(Nodes(), Record("abc/1", "yYnn"));  // letter case of the address kept

  const Screen& address = Shot(0);
  EXPECT_EQ(Text(address, 9, 25, 27), kEnterNode);
  EXPECT_EQ(address.at(9, 25).colour, kWhite);
  EXPECT_EQ(address.at(13, 25).colour, kYellow);  // the prompt " "
  // The one-blank prompt starts at column 25, so typing begins at 26.
  EXPECT_EQ(address.cursor_col(), 26);

  // The address as read, at column 22, over the tidied lines.
  const Screen& first = Shot(1);
  EXPECT_EQ(Text(first, 9, 25, 28), std::string(28, ' '));
  // The 28 blanks written from column 25 reach column 52 and wipe the typed echo. The address then
  // covers 22 to 26, which leaves 26 blanks of the 31 columns read here.
  EXPECT_EQ(Text(first, 13, 22, 31), "abc/1" + std::string(26, ' '));
  EXPECT_EQ(first.at(13, 22).colour, kYellow);
  EXPECT_EQ(first.at(13, 30).colour, kWhite);  // the tidying blanks
  EXPECT_EQ(Text(first, 11, 20, 17), "Is This Correct? ");
  EXPECT_EQ(first.at(11, 20).colour, kWhite);
  EXPECT_EQ(Text(first, 11, 42, 13), std::string(13, ' '));
  EXPECT_EQ(first.at(11, 42).colour, kLightGrey);

  // The node screen: the address upper-cased, each answer upper-cased over the typing.
  const Screen& third_hold = Shot(4);
  EXPECT_EQ(Text(third_hold, 8, 40, 5), "ABC/1");
  EXPECT_EQ(third_hold.at(8, 40).colour, kYellow);
  EXPECT_EQ(Text(third_hold, 18, 18, 49), kWillYouHold);
  EXPECT_EQ(Text(third_hold, 10, 40, 3), "YES");
  EXPECT_EQ(third_hold.at(10, 40).colour, kYellow);
  EXPECT_EQ(Text(third_hold, 12, 40, 1), "Y");
  EXPECT_EQ(third_hold.cursor_row(), 14);
  EXPECT_EQ(third_hold.cursor_col(), 40);
  EXPECT_EQ(Text(Shot(6), 14, 40, 1), "N");  // the empty answer became n
  EXPECT_EQ(Shot(6).at(14, 40).colour, kYellow);

  const Screen& second = Shot(6);
  // The prompt takes 17 columns. The other 32 are blank because the 49-character hold question was
  // wiped first.
  EXPECT_EQ(Text(second, 18, 18, 49), "Is This Correct? " + std::string(32, ' '));
  EXPECT_EQ(second.at(18, 18).colour, kYellow);
  EXPECT_EQ(Text(second, 16, 40, 1), "N");

  const Screen& another = Shot(7);
  EXPECT_EQ(Text(another, 18, 18, 49), std::string(kAddAnother) + std::string(8, ' '));
  EXPECT_EQ(another.at(18, 18).colour, kYellow);
  ExpectLeftCleared();
}

// The exact check runs right after the address is confirmed, so no hold question is asked. The "q"
// typed on the message screen is dropped like any other key and does not quit.
TEST_F(AddDialogTest, ExactDuplicateIsTurnedAwayBeforeTheHoldQuestions) {
  const std::string stored = Record("1:2/3", "yyyy");
  WriteNodes(stored);
  Answers({"1:2/3\r", "\r", "xq\r ", Keys().Address("q")});
  EXPECT_TRUE(Run([&] { AddNodesDialog(console, disk_, configuration, clock); }));
  EXPECT_EQ(Nodes(), stored);
  EXPECT_FALSE(fs::exists(File("ROUTE.FD")));

  const Screen& duplicate = Shot(2);  // waiting for the space bar
  EXPECT_EQ(Text(duplicate, 6, 20, 21), "Node already exist...");
  EXPECT_EQ(duplicate.at(6, 20).colour, kRed);
  EXPECT_EQ(Text(duplicate, 21, 23, 29), "Hit Space Bar to Continue....");
  EXPECT_EQ(duplicate.at(21, 23).colour, kGreen);
  // The message screen clears the picture before it writes, so a row between its two lines is
  // empty.
  EXPECT_EQ(Text(duplicate, 10, 1, 80), std::string(80, ' '));  // nothing else shown
  // Other keys are dropped; the space bar goes back to the editor screen.
  EXPECT_EQ(Text(Shot(3), 9, 25, kEnterNode.size()), kEnterNode);
}

// "abc/1" differs from the stored "Abc/1" only in case. The exact check lets it through, and
// StoreNode's case-insensitive rule refuses it after four answers and a confirmation. The dialog
// then asks for a new address without touching the route file.
TEST_F(AddDialogTest, CaseOnlyDuplicateIsTurnedAwayAfterTheHoldQuestions) {
  const std::string stored = Record("Abc/1", "yyyy");
  WriteNodes(stored);
  Answers({"abc/1\r", "\r", "n\r", "n\r", "n\r", "n\r", "\r", " ", Keys().Address("q")});
  EXPECT_TRUE(Run([&] { AddNodesDialog(console, disk_, configuration, clock); }));
  EXPECT_EQ(Nodes(), stored);
  EXPECT_FALSE(fs::exists(File("ROUTE.FD")));
  EXPECT_EQ(Text(Shot(2), 18, 18, 49), kWillYouHold);  // passed the exact check
  EXPECT_EQ(Text(Shot(7), 6, 20, 21), "Node already exist...");
  EXPECT_EQ(Text(Shot(8), 9, 25, kEnterNode.size()), kEnterNode);
}

// Both checks compare the address as it will be stored: one longer than 16 characters is
// the node it is cut to, and is stored once however often it is typed.
TEST_F(AddDialogTest, ALongAddressIsTheNodeItIsCutTo) {
  const std::string kLong = "1:234/5678.90123";  // 16 characters
  // Stored cut, then another.
  terminal.Type(Keys().Address(kLong + "4").Confirm("").EmptyHolds().Confirm("").Another("y"));
  // The exact check: the duplicate screen.
  terminal.Type(Keys().Address(kLong + "5").Confirm("").Press(" "));
  // 19 characters, cut to the same 16 as the two before.
  terminal.Type(Keys().Address("1:234/5678.90123456").Confirm("").Press(" "));
  terminal.Type(Keys().Address("q"));
  EXPECT_TRUE(Run([&] { AddNodesDialog(console, disk_, configuration, clock); }));
  EXPECT_EQ(Nodes(), Record(kLong, "nnnn"));
}

// ROUTE.FD must end up listing both nodes, while the dated backup holds the text from the first
// add, with one node. The exact set of files shows that nothing else stays behind.
TEST_F(AddDialogTest, TwoAddsOnOneDayRenewTheRouteFileEachTime) {
  terminal.Type(
      Keys().Address("1:2/3").Confirm("").Holds({"y", "", "", ""}).Confirm("").Another("y"));
  terminal.Type(
      Keys().Address("1:2/4").Confirm("").Holds({"", "y", "", ""}).Confirm("").Another(""));
  EXPECT_TRUE(Run([&] { AddNodesDialog(console, disk_, configuration, clock); }));
  EXPECT_EQ(Nodes(), Record("1:2/3", "ynnn") + Record("1:2/4", "nynn"));
  std::vector<NodeRecord> first = {Node("1:2/3", "ynnn")};
  std::vector<NodeRecord> both = {Node("1:2/3", "ynnn"), Node("1:2/4", "nynn")};
  EXPECT_EQ(ReadWholeFile(File("ROUTE.FD")),
            RouteText(configuration.SystemAddress, configuration.BbsName, both));
  EXPECT_EQ(
      ReadWholeFile(File("0305.FD")),
      WithoutTrailingBlanks(RouteText(configuration.SystemAddress, configuration.BbsName, first)));
  EXPECT_EQ(Files(), (std::set<std::string>{"0305.FD", "NODE.DAT", "ROUTE.FD"}));
}

TEST_F(AddDialogTest, AFullListTakesNoMoreNodes) {
  std::string full;
  // The records are written straight to the file, so their equal addresses meet no duplicate
  // check. "9:9/9" is not among them, which leaves the full list as the only reason to refuse it.
  for (int k = 0; k < kMaxNodes; ++k) full += Record("1:1/1", "nnnn");
  WriteNodes(full);
  // The first entry carries every key up to the store, so Shot(1) is already the message screen.
  // After the space bar the dialog ends without offering another node.
  Answers({Keys().Address("9:9/9").Confirm("").EmptyHolds().Confirm(""), " "});
  EXPECT_TRUE(Run([&] { AddNodesDialog(console, disk_, configuration, clock); }));
  EXPECT_EQ(Text(Shot(1), 6, 20, 39), "The node list is full (32,767 nodes)...");
  EXPECT_EQ(Shot(1).at(6, 20).colour, kRed);
  EXPECT_EQ(Text(Shot(1), 21, 23, 29), "Hit Space Bar to Continue....");
  ExpectLeftCleared();
  EXPECT_EQ(fs::file_size(File("NODE.DAT")), full.size());
  EXPECT_FALSE(fs::exists(File("ROUTE.FD")));
}

}  // namespace
}  // namespace talwick
