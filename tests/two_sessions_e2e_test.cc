// Two talwick sessions in one directory, each in a pty of its own, adding, editing and
// dropping at once: every confirmed change stays, ROUTE.FD matches NODE.DAT at the end,
// and a session that must wait for the other says so and goes on by itself. The test
// holds the directory's lock itself to make a session wait at a known step.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/dir_lock.h"
#include "base/system_disk.h"
#include "console/key_script_test_support.h"
#include "fault_support.h"
#include "nodes/node_record.h"
#include "prompt_steps.h"
#include "route/route_text.h"

namespace talwick::testing {
namespace {

constexpr std::string_view kWaiting = "Another talwick is changing NODE.DAT... waiting";
constexpr milliseconds kLongWait{60000};

bool ShowsWaiting(const PtySession& s) { return s.CellText(23, 17, kWaiting.size()) == kWaiting; }

::testing::AssertionResult WaitForWaiting(PtySession& s) {
  if (s.WaitUntil([&] { return ShowsWaiting(s); })) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no waiting message\n" << s.ScreenText();
}

// The route file the configuration kConfig and the list in these bytes give.
std::string RouteFor(std::string_view nodes) {
  std::vector<NodeRecord> records;
  for (size_t at = 0; at < nodes.size(); at += kNodeRecordSize) {
    records.push_back(RecordFromBytes(nodes.substr(at, kNodeRecordSize)));
  }
  return RouteText("1:234/5", "The Test Board", records);
}

// The keys of the add dialog for one node with the hold answers y, n, y, n, confirmed,
// then the answer to "Do You Wish to Add Another Node?".
std::string AddKeys(std::string_view address, std::string_view another) {
  return Keys()
      .Address(address)
      .Confirm("")
      .Holds({"y", "n", "y", "n"})
      .Confirm("")
      .Another(another);
}

// The keys of one drop from the menu, "Y" to remaking the route file and "y" to the Make
// command's confirmation; Enter ends its pause and stands for an empty menu answer.
std::string DropKeys(std::string_view address) {
  return Keys().Choose("d").Address(address).Confirm("y").Confirm("Y").Confirm("y").Answer("");
}

class TwoSessionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(File("TALWICK.CFG"), kConfig);
    WriteFile(File("NODE.DAT"), NumberedNodes(5));
    WriteFile(File("ROUTE.FD"), RouteFor(NumberedNodes(5)));
  }

  fs::path File(std::string_view name) const { return dir_.path() / name; }
  std::unique_ptr<PtySession> StartAtMenu() {
    std::unique_ptr<PtySession> s = StartIn(dir_.path());
    EXPECT_TRUE(WaitForMenu(*s));
    return s;
  }
  void HoldLock() {
    holder_.emplace(dir_.path());
    held_.emplace(holder_->Lock({}));
  }
  void ReleaseLock() { held_.reset(); }

  // What the error trap logged, if anything: the failure behind a session in the trap.
  std::string ErrorLog() const {
    return fs::exists(File("error.txt")) ? ReadFile(File("error.txt")) : "(none)";
  }
  // The route file is the one the list gives, and the list is `nodes`.
  void ExpectFiles(const std::string& nodes) const {
    EXPECT_EQ(ReadFile(File("NODE.DAT")), nodes);
    EXPECT_EQ(ReadFile(File("ROUTE.FD")), RouteFor(ReadFile(File("NODE.DAT"))))
        << "ROUTE.FD does not match NODE.DAT";
  }

  TempDir dir_;
  std::optional<SystemDisk> holder_;
  std::optional<DirLock> held_;
};

// Both sessions made to wait at their write: an add in A, a drop in B, then an edit in
// A. Each says it waits, changes nothing meanwhile, and goes on once the lock is free.
TEST_F(TwoSessionsTest, AWaitingSessionSaysSoAndGoesOnByItself) {
  std::unique_ptr<PtySession> a = StartAtMenu();
  std::unique_ptr<PtySession> b = StartAtMenu();
  FileSnapshot before = TakeSnapshot(dir_.path());

  HoldLock();
  ASSERT_TRUE(Choose(*a, "a"));
  ASSERT_TRUE(AnswerAt(*a, 13, 25, " ", "2:2/1"));
  a->Type("\ry\rn\ry\rn\r\r");  // stored once the lock is free
  ASSERT_TRUE(WaitForWaiting(*a));
  ASSERT_TRUE(Choose(*b, "d"));
  ASSERT_TRUE(AnswerAt(*b, 13, 25, " Wish to Drop? ", "1:1/2"));
  ASSERT_TRUE(AnswerAt(*b, 11, 23, "Is This Correct? ", "y"));
  ASSERT_TRUE(WaitForWaiting(*b));
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
  ReleaseLock();

  ASSERT_TRUE(AnswerAt(*a, 18, 18, "Do You Wish to Add Another Node? {Y/n/q} ", "n"));
  ASSERT_TRUE(WaitForMenu(*a));
  ASSERT_TRUE(AnswerAt(*b, 15, 27, "] to Continue", "Y"));
  ASSERT_TRUE(AnswerAt(*b, 11, 27, "] to Make The file", "y"));
  ASSERT_TRUE(WaitForDone(*b));
  EXPECT_FALSE(ShowsWaiting(*b));
  ASSERT_TRUE(EndPauseToMenu(*b));
  EXPECT_FALSE(ShowsWaiting(*a));

  HoldLock();
  ASSERT_TRUE(Choose(*a, "e"));
  ASSERT_TRUE(AnswerAt(*a, 18, 18, "What is The Nodes Number? {Q} to Quit ", "1:1/3"));
  a->Type("N\rN\rN\rN\r\r");
  ASSERT_TRUE(WaitForWaiting(*a));
  ReleaseLock();
  ASSERT_TRUE(AnswerAt(*a, 18, 18, "Do You Wish to Edit Another Node? {y/N} ", ""));
  ASSERT_TRUE(WaitForDone(*a));
  ASSERT_TRUE(EndPauseToMenu(*a));

  ExpectFiles(NodeBytes("1:1/1", "ynyn") + NodeBytes("1:1/3", "NNNN") + NodeBytes("1:1/4", "ynyn") +
              NodeBytes("1:1/5", "ynyn") + NodeBytes("2:2/1", "ynyn"));
  for (PtySession* s : {a.get(), b.get()}) {
    s->Type("q\r");
    EXPECT_EQ(s->WaitExit().code, 0) << s->ScreenText();
  }
}

// Flat out: A adds nodes one after the other while B drops others and A edits between;
// every key is typed ahead, so the two race for the files. Nothing confirmed is lost.
TEST_F(TwoSessionsTest, AddsEditsAndDropsAtOnceLoseNothing) {
  constexpr int kChanges = 20;
  WriteFile(File("NODE.DAT"), NumberedNodes(kChanges));
  std::unique_ptr<PtySession> a = StartAtMenu();
  std::unique_ptr<PtySession> b = StartAtMenu();

  std::string adds = "a\r";
  std::string drops;
  std::string expected;
  for (int i = 1; i <= kChanges; ++i) {
    std::string added = "2:2/" + std::to_string(i);
    adds += AddKeys(added, i % 2 == 0 || i == kChanges ? "n" : "y");
    if (i % 2 == 0) {
      // Back at the menu: edit the node just added, then go on adding.
      adds += "e\r" + added + "\rN\rN\rN\rN\r\r\r\r";
      if (i < kChanges) adds += "a\r";
    }
    expected += NodeBytes(added, i % 2 == 0 ? "NNNN" : "ynyn");
    drops += DropKeys("1:1/" + std::to_string(i));
  }
  // Each ends with Q at its menu: it is through once it has ended. Both are typed to and
  // read all along: a session whose output nobody reads stops in a write, perhaps while it
  // holds the lock the other waits for, and a session that waits reads no keys.
  adds += "q\r";
  drops += "q\r";
  std::string_view to_a = adds, to_b = drops;
  auto deadline = std::chrono::steady_clock::now() + kLongWait;
  while ((a->Running() || b->Running()) && std::chrono::steady_clock::now() < deadline) {
    to_a.remove_prefix(a->TypeSome(to_a));
    to_b.remove_prefix(b->TypeSome(to_b));
    a->Pump(milliseconds(5));
    b->Pump(milliseconds(5));
  }
  for (PtySession* s : {a.get(), b.get()}) {
    ExitResult result = s->WaitExit(milliseconds(0));
    ASSERT_EQ(result.code, 0) << result.Describe() << "\n"
                              << s->ScreenText() << "error.txt: " << ErrorLog();
  }
  ExpectFiles(expected);
}

// Another program takes the node out while the sysop answers its hold questions.
TEST_F(TwoSessionsTest, EditOfANodeGoneMeanwhileSaysSoAndWritesNothing) {
  std::unique_ptr<PtySession> s = StartAtMenu();
  ASSERT_TRUE(Choose(*s, "e"));
  ASSERT_TRUE(AnswerAt(*s, 18, 18, "What is The Nodes Number? {Q} to Quit ", "1:1/4"));
  for (int row : {10, 12, 14, 16}) ASSERT_TRUE(AnswerAt(*s, row, 40, "", "N"));
  std::string without = NumberedNodes(3) + NodeBytes("1:1/5", "ynyn");
  WriteFile(File("NODE.DAT"), without);
  FileSnapshot before = TakeSnapshot(dir_.path());
  ASSERT_TRUE(AnswerAt(*s, 18, 18, "Is This Correct? ", ""));

  ASSERT_TRUE(s->WaitForText(6, 20, "Can Not Find That Node...")) << s->ScreenText();
  EXPECT_TRUE(s->CellColour(6, 20).blink);
  s->Type(" ");
  ASSERT_TRUE(AnswerAt(*s, 18, 18, "What is The Nodes Number? {Q} to Quit ", "q"));
  ASSERT_TRUE(WaitForMenu(*s));  // "Q": no backup, no make
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
}

// The other talwick drops the node while this one waits to drop it: nothing is written,
// and the dialog says the node is not there, as for one typed wrong.
TEST_F(TwoSessionsTest, DropOfANodeGoneWhileWaitingSaysSoAndWritesNothing) {
  std::unique_ptr<PtySession> s = StartAtMenu();
  HoldLock();
  ASSERT_TRUE(Choose(*s, "d"));
  ASSERT_TRUE(AnswerAt(*s, 13, 25, " Wish to Drop? ", "1:1/2"));
  ASSERT_TRUE(AnswerAt(*s, 11, 23, "Is This Correct? ", "y"));
  ASSERT_TRUE(WaitForWaiting(*s));
  const std::string without = NodeBytes("1:1/1", "ynyn") + NodeBytes("1:1/3", "ynyn");
  WriteFile(File("NODE.DAT"), without);
  FileSnapshot before = TakeSnapshot(dir_.path());
  ReleaseLock();

  ASSERT_TRUE(s->WaitForText(6, 20, "That Node Does Not exist...")) << s->ScreenText();
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
  s->Type(" ");
  ASSERT_TRUE(AnswerAt(*s, 13, 25, " Wish to Drop? ", "q"));
  ASSERT_TRUE(WaitForMenu(*s));
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
}

// Ctrl-C ends a session that waits, with the terminal given back and nothing written.
TEST_F(TwoSessionsTest, CtrlCEndsAWaitingSession) {
  std::unique_ptr<PtySession> s = StartAtMenu();
  FileSnapshot before = TakeSnapshot(dir_.path());
  HoldLock();
  ASSERT_TRUE(Choose(*s, "a"));
  ASSERT_TRUE(AnswerAt(*s, 13, 25, " ", "2:2/1"));
  s->Type("\ry\rn\ry\rn\r\r");
  ASSERT_TRUE(WaitForWaiting(*s));
  s->Type("\x03");
  ExitResult result = s->WaitExit();
  EXPECT_EQ(result.signal == 0 ? result.code : 0, 128 + SIGINT) << result.Describe();
  ExpectTerminalRestored(*s);
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
}

// A list longer than the limit loses only the dropped node.
TEST_F(TwoSessionsTest, DropFromAListPastTheLimitKeepsEveryOtherRecord) {
  const std::string nodes = NumberedNodes(33000);
  WriteFile(File("NODE.DAT"), nodes);
  std::unique_ptr<PtySession> s = StartAtMenu();
  ASSERT_TRUE(Choose(*s, "d"));
  ASSERT_TRUE(AnswerAt(*s, 13, 25, " Wish to Drop? ", "1:1/100"));
  ASSERT_TRUE(AnswerAt(*s, 11, 23, "Is This Correct? ", "y"));
  ASSERT_TRUE(AnswerAt(*s, 15, 27, "] to Continue", "n"));
  ASSERT_TRUE(WaitForMenu(*s));
  std::string dropped = NodeBytes("1:1/100", "ynyn");
  std::string expected = nodes;
  expected.erase(expected.find(dropped), dropped.size());
  EXPECT_EQ(ReadFile(File("NODE.DAT")), expected);
}

// What a killed talwick left goes at the next start, once no other talwick writes.
TEST_F(TwoSessionsTest, StartUpRemovesTheTemporaryFilesAKilledSessionLeft) {
  const std::vector<std::string> leftovers = {".NODE.DAT.a1B2c3", ".ROUTE.FD.XyZ123",
                                              ".TALWICK.CFG.q0q0q0", ".1223.FD.abcdef"};
  const std::vector<std::string> kept = {".ROUTE.FD.mine", ".NOTES.TXT.abcdef", "ROUTE.FD.abcdef"};
  for (const std::string& name : leftovers) WriteFile(File(name), "half written");
  for (const std::string& name : kept) WriteFile(File(name), "the sysop's");
  FileSnapshot before = TakeSnapshot(dir_.path());

  HoldLock();  // another talwick at work: nothing goes yet
  std::unique_ptr<PtySession> s = StartIn(dir_.path());
  ASSERT_TRUE(WaitForWaiting(*s));
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
  ReleaseLock();
  ASSERT_TRUE(WaitForMenu(*s));

  for (const std::string& name : leftovers) before.erase(name);
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
}

}  // namespace
}  // namespace talwick::testing
