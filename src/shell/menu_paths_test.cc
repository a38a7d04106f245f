// The menu's paths after the add, edit and drop dialogs: what is backed up, what is
// remade, and when the Make confirmation is asked, with the real dialogs answering.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dialogs/dialog_test_support.h"
#include "nodes/node_record.h"
#include "route/route_text.h"
#include "shell/menu.h"

namespace talwick {
namespace {

constexpr std::string_view kOldRoute = "old route  \r\n;POLL \r\n";
constexpr std::string_view kOldBackup = "old route\r\n;POLL\r\n";
constexpr std::string_view kBackup = "0305.FD";  // the fixture's clock says 5 March

class MenuPathsTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    WriteNodes(Record("1:2/3", "yyyy") + Record("1:2/4", "nnnn") + Record("1:2/5", "YNYN"));
    WriteWholeFile(File("ROUTE.FD"), kOldRoute);
  }

  // Each case of a table starts afresh in a new directory.
  void Reset() {
    TearDown();
    SetUp();
  }
  std::string RouteFor(const std::string& node_bytes) const {
    std::vector<NodeRecord> records;
    for (size_t at = 0; at < node_bytes.size(); at += kNodeRecordSize) {
      records.push_back(RecordFromBytes(std::string_view(node_bytes).substr(at, kNodeRecordSize)));
    }
    return RouteText(configuration.SystemAddress, configuration.BbsName, records);
  }
  std::string Route() const { return ReadWholeFile(File("ROUTE.FD")); }
  bool MenuPassOnce() { return MenuPass(console, disk_, configuration, clock, {}, make_answer); }
  // Runs one menu pass on the typed answers; every one of them must be read, and the
  // pass must not wait for more (a confirmation nobody typed for would throw).
  void Pass(std::initializer_list<std::string> typed) {
    Answers(typed);
    EXPECT_TRUE(MenuPassOnce());
    EXPECT_EQ(terminal.Read(0), "") << "an answer was left unread";
  }

  MakeAnswer make_answer = MakeAnswer::kAsk;  // the menu's own, kept from pass to pass
};

// After an edit that ends at "Do You Wish to Edit Another Node? {y/N} " (a second node
// edited after "Y"), the menu backs up and remakes at once, and later M's do not ask.
TEST_F(MenuPathsTest, EditEndedAtTheLastQuestionRemakesWithoutAsking) {
  struct Case {
    std::vector<std::string> typed;
    std::string nodes_after;
  };
  const Case cases[] = {
      {{"e\r", "1:2/3\r", "n\r", "\r", "Y\r", "y\r", "\r", "n\r"},
       Record("1:2/3", "nnYy") + Record("1:2/4", "nnnn") + Record("1:2/5", "YNYN")},
      {{"e\r", "1:2/3\r", "n\r", "n\r", "n\r", "n\r", "\r", "\r"},
       Record("1:2/3", "nnnn") + Record("1:2/4", "nnnn") + Record("1:2/5", "YNYN")},
      {{"E\r", "1:2/4\r", "y\r", "y\r", "y\r", "y\r", "\r", "Y\r",  // another node
        "1:2/5\r", "n\r", "n\r", "n\r", "n\r", "y\r", "\r"},
       Record("1:2/3", "yyyy") + Record("1:2/4", "yyyy") + Record("1:2/5", "nnnn")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.back() + " after " + c.typed[1]);
    Reset();
    for (const std::string& typed : c.typed) terminal.Type(typed);
    EXPECT_TRUE(MenuPassOnce());
    EXPECT_EQ(terminal.Read(0), "");
    EXPECT_EQ(make_answer, MakeAnswer::kYes);
    EXPECT_EQ(Nodes(), c.nodes_after);
    EXPECT_EQ(ReadWholeFile(File(kBackup)), kOldBackup);
    EXPECT_EQ(Route(), RouteFor(c.nodes_after));

    // A later M in the same run makes the file without a confirmation and backs up nothing.
    std::filesystem::remove(File("ROUTE.FD"));
    WriteWholeFile(File(kBackup), "kept\r\n");
    Pass({"M\r"});
    EXPECT_EQ(Route(), RouteFor(c.nodes_after));
    EXPECT_EQ(ReadWholeFile(File(kBackup)), "kept\r\n");
  }
}

// "Q" anywhere in the edit backs up nothing and writes no route file, even after a
// node was rewritten; a later M asks again although an earlier edit had said "Y".
TEST_F(MenuPathsTest, EditLeftWithQuitRemakesNothing) {
  const std::string untouched = Nodes();
  struct Case {
    std::vector<std::string> typed;
    std::string nodes_after;
  };
  const Case cases[] = {
      {{"e\r", "q\r"}, untouched},
      {{"e\r", "1:2/3\r", "n\r", "n\r", "Q\r"}, untouched},
      {{"e\r", "1:2/3\r", "n\r", "n\r", "n\r", "n\r", "q\r"}, untouched},
      {{"e\r", "1:2/3\r", "n\r", "n\r", "n\r", "n\r", "\r", "y\r", "Q\r"},
       Record("1:2/3", "nnnn") + Record("1:2/4", "nnnn") + Record("1:2/5", "YNYN")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.size());
    Reset();
    make_answer = MakeAnswer::kYes;
    for (const std::string& typed : c.typed) terminal.Type(typed);
    EXPECT_TRUE(MenuPassOnce());
    EXPECT_EQ(make_answer, MakeAnswer::kAsk);
    EXPECT_EQ(Nodes(), c.nodes_after);
    EXPECT_EQ(Route(), kOldRoute);
    EXPECT_FALSE(fs::exists(File(kBackup)));

    Pass({"m\r", "q\r"});  // the confirmation is back and takes the q
    EXPECT_EQ(Route(), kOldRoute);
  }
}

// A drop answered with anything but "Y" at the last question leaves the route file as
// it was (still naming the dropped node) and the screen cleared, light grey.
TEST_F(MenuPathsTest, DropNotAnsweredYesLeavesTheRouteFile) {
  for (std::string last : {"n\r", "q\r", "\r", "yes\r"}) {
    SCOPED_TRACE(last);
    Reset();
    Pass({"d\r", "1:2/4\r", "y\r", last});
    EXPECT_EQ(Nodes(), Record("1:2/3", "yyyy") + Record("1:2/5", "YNYN"));
    EXPECT_EQ(Route(), kOldRoute);
    EXPECT_FALSE(fs::exists(File(kBackup)));
    EXPECT_FALSE(fs::exists(File("NODE.NEW")));
    ExpectLeftCleared();
  }
}

// "y" at the last question backs up first, then asks the Make confirmation unless an
// edit answered for it; "Q" there keeps the old route file in place.
TEST_F(MenuPathsTest, DropAnsweredYesBacksUpAndMakes) {
  const std::string remaining = Record("1:2/3", "yyyy") + Record("1:2/5", "YNYN");
  struct Case {
    MakeAnswer make_answer;
    std::vector<std::string> confirmation;  // what the Make confirmation is given
    bool remade;
  };
  constexpr MakeAnswer kAsk = MakeAnswer::kAsk, kYes = MakeAnswer::kYes;
  const Case cases[] = {
      {kAsk, {"y\r"}, true},  {kAsk, {"\r", "Y\r"}, true},  // asked again after the empty answer
      {kAsk, {"q\r"}, false}, {kAsk, {"Y\r"}, true},
      {kYes, {}, true},  // an edit said "Y" earlier: nothing is asked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.make_answer == kYes ? "yes, " : "ask, ") +
                 std::to_string(c.confirmation.size()));
    Reset();
    make_answer = c.make_answer;
    Answers({"D\r", "1:2/4\r", "Y\r", "y\r"});
    for (const std::string& typed : c.confirmation) terminal.Type(typed);
    size_t before = terminal.key_waits.size() + 4;
    EXPECT_TRUE(MenuPassOnce());
    EXPECT_EQ(terminal.Read(0), "");
    // The confirmation stood at every read after the drop's four.
    for (size_t k = before; k < terminal.key_waits.size(); ++k) {
      EXPECT_EQ(Text(terminal.key_waits[k], 11, 25, 20), "[Y] to Make The file") << k;
    }
    EXPECT_EQ(terminal.key_waits.size() - before, c.confirmation.size());
    EXPECT_EQ(Nodes(), remaining);
    EXPECT_EQ(ReadWholeFile(File(kBackup)), kOldBackup);
    EXPECT_EQ(Route(), c.remade ? RouteFor(remaining) : std::string(kOldRoute));
    EXPECT_EQ(make_answer, c.make_answer);  // the drop path never changes it
  }
}

// The first node added after the set-up (which writes no route file) makes ROUTE.FD;
// with nothing to back up, no dated backup appears and nothing reaches the trap.
TEST_F(MenuPathsTest, AddAfterSetUpWithoutARouteFileWritesIt) {
  std::filesystem::remove(File("ROUTE.FD"));
  std::filesystem::remove(File("NODE.DAT"));
  Answers({"1:234/567\r", "The Example Board\r",
           "Sam Sysop\r", "\r",  // configuration
           "1:2/3\r",     "y\r",
           "n\r",         "y\r",
           "n\r",         "\r",
           "n\r",  // the first node
           "a\r",         "1:2/4\r",
           "\r",          "n\r",
           "y\r",         "\r",
           "y\r",         "\r",
           "n\r",  // A: one more
           "q\r"});
  EXPECT_EQ(RunProgram(console, disk_, clock, {}, "install"), 0);
  EXPECT_EQ(terminal.Read(0), "");
  const std::string nodes = Record("1:2/3", "ynyn") + Record("1:2/4", "nyny");
  EXPECT_EQ(Nodes(), nodes);
  EXPECT_EQ(Route(), RouteFor(nodes));
  EXPECT_EQ(Files(), (std::set<std::string>{"NODE.DAT", "ROUTE.FD", "TALWICK.CFG"}));
}

}  // namespace
}  // namespace talwick
