// One sysop's session from an empty directory: INSTALL, then add, edit, drop and make,
// with every file compared byte for byte after each step.
#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "nodes/node_record.h"
#include "prompt_steps.h"
#include "route/route_text.h"

namespace talwick::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAddress = "1:234/567";
constexpr std::string_view kBbs = "The Example Board";

struct Node {
  std::string address;
  std::string flags;  // holdA-holdD as stored
};

NodeRecord ToRecord(const Node& node) {
  NodeRecord record;
  SetAddress(record, node.address);
  record.holdA = node.flags[0];
  record.holdB = node.flags[1];
  record.holdC = node.flags[2];
  record.holdD = node.flags[3];
  return record;
}

std::string NodeFile(const std::vector<Node>& nodes) {
  std::string bytes;
  for (const Node& node : nodes) bytes += RecordBytes(ToRecord(node));
  return bytes;
}

std::string ExpectedRoute(const std::vector<Node>& nodes) {
  std::vector<NodeRecord> records;
  for (const Node& node : nodes) records.push_back(ToRecord(node));
  return RouteText(kAddress, kBbs, records);
}

// The dated backup of a route file: every line without its trailing blanks.
std::string BackupOf(std::string_view route) {
  std::string backup;
  while (!route.empty()) {
    size_t end = route.find("\r\n");
    std::string_view line = route.substr(0, end);
    route.remove_prefix(end == std::string_view::npos ? route.size() : end + 2);
    backup.append(line.substr(0, line.find_last_not_of(' ') + 1));
    backup.append("\r\n");
  }
  return backup;
}

class SessionTest : public ProgramTest {
 protected:
  void SetUp() override { first_day_ = BackupNameToday(); }

  // The latest backup: today's, or the one of the day the test began when it ran across
  // midnight before any backup of the new day.
  std::string BackupName() const {
    std::string today = BackupNameToday();
    return fs::exists(File(today)) ? today : first_day_;
  }

  // Every file in the directory is one of `expected`, with exactly those bytes.
  void ExpectFiles(const std::vector<std::pair<std::string, std::string>>& expected) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      names.insert(entry.path().filename().string());
    }
    std::set<std::string> wanted;
    for (const auto& [name, bytes] : expected) {
      wanted.insert(name);
      EXPECT_EQ(ReadFile(File(name)), bytes) << name;
    }
    // A run across midnight may leave the first day's backup beside the new one.
    if (wanted.count(BackupNameToday()) && BackupNameToday() != first_day_) {
      names.erase(first_day_);
    }
    EXPECT_EQ(names, wanted);
  }

  std::string first_day_;
};

TEST_P(SessionTest, InstallAddEditDropMake) {
  PtySession& s = StartTalwick({"install"});
  const std::string config =
      std::string(kAddress) + "\r\n" + std::string(kBbs) + "\r\nSam Sysop\r\n";

  // Set-up: the three texts, then a first node.
  ASSERT_TRUE(AnswerAt(s, 9, 41, "", std::string(kAddress)));
  ASSERT_TRUE(AnswerAt(s, 11, 41, "", std::string(kBbs)));
  ASSERT_TRUE(AnswerAt(s, 13, 41, "", "Sam Sysop"));
  ASSERT_TRUE(AnswerAt(s, 16, 18, "Is All This Correct? ", "y"));
  ASSERT_TRUE(AnswerAt(s, 8, 40, "", "1:234/100"));
  for (auto [row, answer] : {std::pair{10, "y"}, {12, "n"}, {14, "y"}, {16, "n"}}) {
    ASSERT_TRUE(AnswerAt(s, row, 40, "", answer));
  }
  ASSERT_TRUE(AnswerAt(s, 18, 18, "Is This Correct? ", ""));
  ASSERT_TRUE(AnswerAt(s, 18, 18, "Do You Wish to Add Another Node? {Y/n/q} ", "n"));
  ASSERT_TRUE(WaitForMenu(s));
  std::vector<Node> nodes = {{"1:234/100", "ynyn"}};
  ExpectFiles({{"TALWICK.CFG", config}, {"NODE.DAT", NodeFile(nodes)}});  // no route file yet

  // Add two nodes: the first makes the route file, the second backs it up and renews it.
  ASSERT_TRUE(Choose(s, "a"));
  ASSERT_TRUE(s.WaitForText(9, 25, "Enter Node # or \"Q\" to Quit")) << s.ScreenText();
  ASSERT_TRUE(AnswerAt(s, 13, 25, " ", "1:234/200"));
  ASSERT_TRUE(AnswerAt(s, 11, 20, "Is This Correct? ", ""));
  for (auto [row, answer] : {std::pair{10, "N"}, {12, "yes"}, {14, ""}, {16, "Y"}}) {
    ASSERT_TRUE(AnswerAt(s, row, 40, "", answer));
  }
  ASSERT_TRUE(AnswerAt(s, 18, 18, "Is This Correct? ", ""));
  nodes.push_back({"1:234/200", "NynY"});
  ASSERT_TRUE(AnswerAt(s, 18, 18, "Do You Wish to Add Another Node? {Y/n/q} ", "y"));
  ExpectFiles(
      {{"TALWICK.CFG", config}, {"NODE.DAT", NodeFile(nodes)}, {"ROUTE.FD", ExpectedRoute(nodes)}});
  const std::string route_of_two = ExpectedRoute(nodes);

  ASSERT_TRUE(s.WaitForText(9, 25, "Enter Node # or \"Q\" to Quit")) << s.ScreenText();
  ASSERT_TRUE(AnswerAt(s, 13, 25, " ", "1:234/300"));
  ASSERT_TRUE(AnswerAt(s, 11, 20, "Is This Correct? ", "y"));
  for (int row : {10, 12, 14, 16}) ASSERT_TRUE(AnswerAt(s, row, 40, "", "n"));
  ASSERT_TRUE(AnswerAt(s, 18, 18, "Is This Correct? ", "y"));
  nodes.push_back({"1:234/300", "nnnn"});
  ASSERT_TRUE(AnswerAt(s, 18, 18, "Do You Wish to Add Another Node? {Y/n/q} ", ""));
  ASSERT_TRUE(WaitForMenu(s));
  ExpectFiles({{"TALWICK.CFG", config},
               {"NODE.DAT", NodeFile(nodes)},
               {"ROUTE.FD", ExpectedRoute(nodes)},
               {BackupName(), BackupOf(route_of_two)}});
  std::string route_before = ExpectedRoute(nodes);

  // Edit the first node's hold answers: the menu backs up and remakes without asking.
  ASSERT_TRUE(Choose(s, "e"));
  ASSERT_TRUE(AnswerAt(s, 18, 18, "What is The Nodes Number? {Q} to Quit ", "1:234/100"));
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cursor() == CursorPos{10, 40}; })) << s.ScreenText();
  EXPECT_EQ(s.CellText(8, 40, 9), "1:234/100");
  EXPECT_EQ(s.CellText(10, 40) + s.CellText(12, 40) + s.CellText(14, 40) + s.CellText(16, 40),
            "YNYN");
  for (auto [row, answer] : {std::pair{10, "n"}, {12, "Y"}, {14, ""}, {16, "y"}}) {
    ASSERT_TRUE(AnswerAt(s, row, 40, "", answer));
  }
  ASSERT_TRUE(AnswerAt(s, 18, 18, "Is This Correct? ", ""));
  ASSERT_TRUE(AnswerAt(s, 18, 18, "Do You Wish to Edit Another Node? {y/N} ", ""));
  nodes[0].flags = "nYny";
  ASSERT_TRUE(WaitForDone(s));
  ExpectFiles({{"TALWICK.CFG", config},
               {"NODE.DAT", NodeFile(nodes)},
               {"ROUTE.FD", ExpectedRoute(nodes)},
               {BackupName(), BackupOf(route_before)}});
  route_before = ExpectedRoute(nodes);
  ASSERT_TRUE(EndPauseToMenu(s));

  // Drop the middle node, "Y" at the last question: backup and remake, and the edit's
  // "Y" still skips the confirmation.
  ASSERT_TRUE(Choose(s, "d"));
  ASSERT_TRUE(AnswerAt(s, 13, 25, " Wish to Drop? ", "1:234/200"));
  ASSERT_TRUE(AnswerAt(s, 11, 23, "Is This Correct? ", "y"));
  ASSERT_TRUE(AnswerAt(s, 15, 27, "] to Continue", "Y"));
  nodes.erase(nodes.begin() + 1);
  ASSERT_TRUE(WaitForDone(s));
  ExpectFiles({{"TALWICK.CFG", config},
               {"NODE.DAT", NodeFile(nodes)},
               {"ROUTE.FD", ExpectedRoute(nodes)},
               {BackupName(), BackupOf(route_before)}});
  ASSERT_TRUE(EndPauseToMenu(s));

  // M: the same route file again, no backup, no confirmation.
  ASSERT_TRUE(Choose(s, "m"));
  ASSERT_TRUE(WaitForDone(s));
  ExpectFiles({{"TALWICK.CFG", config},
               {"NODE.DAT", NodeFile(nodes)},
               {"ROUTE.FD", ExpectedRoute(nodes)},
               {BackupName(), BackupOf(route_before)}});
  ASSERT_TRUE(EndPauseToMenu(s));

  // Q: status 0, the terminal as it was, nothing left behind.
  s.Type("q\r");
  ExitResult result = s.WaitExit();
  ASSERT_TRUE(result.ended) << s.ScreenText();
  EXPECT_EQ(result.code, 0) << result.Describe();
  termios modes = s.Modes();
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_TRUE(modes.c_lflag & ECHO);
  EXPECT_TRUE(modes.c_iflag & ICRNL);
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.Pen(), (PcColour{7, 0, false}));
  ExpectFiles({{"TALWICK.CFG", config},
               {"NODE.DAT", NodeFile(nodes)},
               {"ROUTE.FD", ExpectedRoute(nodes)},
               {BackupName(), BackupOf(route_before)}});
}

INSTANTIATE_TEST_SUITE_P(Terminals, SessionTest, ::testing::Values(25), RowsName);

}  // namespace
}  // namespace talwick::testing
