#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/scratch_dir_test_support.h"
#include "base/test_files_support.h"
#include "nodes/node_list.h"
#include "nodes/node_test_support.h"
#include "route/node_and_route.h"
#include "route/route_text.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

constexpr DateTime kToday{2026, 12, 24, 10, 0, 0};

ImportedNode Node(std::string address, std::string_view flags) {
  return {std::move(address), {flags[0], flags[1], flags[2], flags[3]}};
}

class NodeImportTest : public ScratchDirTest {
 protected:
  ImportResult Import(const std::vector<ImportedNode>& nodes) {
    return ImportNodesAndRoute(disk_, {"1:234/5", "The Test Board"}, nodes, kToday, {});
  }
  std::string List() const { return ReadWholeFile(dir_ / "NODE.DAT"); }
  std::string Route() const { return ReadWholeFile(dir_ / "ROUTE.FD"); }
  std::string RouteFor(std::string_view list) const {
    std::vector<NodeRecord> nodes;
    for (size_t at = 0; at < list.size(); at += kNodeRecordSize) {
      nodes.push_back(RecordFromBytes(list.substr(at, kNodeRecordSize)));
    }
    return RouteText("1:234/5", "The Test Board", nodes);
  }
};

// New nodes are appended in the file's order, known ones get the file's flags: the same
// letter case first, else the first record by the case-insensitive rule, a node of the
// same import too. Then one backup of the old route file and a new one.
TEST_F(NodeImportTest, MergesInOneStepWithOneBackup) {
  WriteWholeFile(dir_ / "NODE.DAT",
                 Record("1:1/1", "YYYY") + Record("a:1/2", "YYYY") + Record("A:1/2", "YYYY"));
  WriteWholeFile(dir_ / "ROUTE.FD", "old route\r\n");
  ImportResult result =
      Import({Node("2:2/2", "NNNN"), Node("A:1/2", "NnNn"), Node("1:1/1  ", "YNYN"),
              Node("2:2/2", "NNYY"), Node("B:3/3", "yyyy"), Node("b:3/3", "nnnn")});
  EXPECT_EQ(result.outcome, ImportOutcome::kImported);
  EXPECT_EQ(result.added, 2);
  EXPECT_EQ(result.changed, 4);
  std::string expected = Record("1:1/1", "YNYN") + Record("a:1/2", "YYYY") +
                         Record("A:1/2", "NnNn") + Record("2:2/2", "NNYY") +
                         Record("B:3/3", "nnnn");
  EXPECT_EQ(List(), expected);
  EXPECT_EQ(Route(), RouteFor(expected));
  EXPECT_EQ(ReadWholeFile(dir_ / "1224.FD"), "old route\r\n");
}

TEST_F(NodeImportTest, WritesNothingWhenNothingChangesOrTheListWouldOverflow) {
  // No NODE.DAT and nothing to import: none is made.
  EXPECT_EQ(Import({}).outcome, ImportOutcome::kUnchanged);
  EXPECT_TRUE(fs::is_empty(dir_));
  // A list given its own nodes again.
  std::string list = Record("1:1/1", "YNYN") + Record("x", "    ");
  WriteWholeFile(dir_ / "NODE.DAT", list);
  WriteWholeFile(dir_ / "ROUTE.FD", "stale\r\n");
  EXPECT_EQ(Import({Node("1:1/1", "YNYN"), Node("x", "    "), Node("X", "    ")}).outcome,
            ImportOutcome::kUnchanged);
  EXPECT_EQ(List(), list);
  EXPECT_EQ(Route(), "stale\r\n");
  // One node more than the list holds: nothing at all.
  std::string full;
  for (int i = 0; i < kMaxNodes - 1; ++i) full += Record(std::to_string(i), "NNNN");
  WriteWholeFile(dir_ / "NODE.DAT", full);
  EXPECT_EQ(Import({Node("0", "YYYY"), Node("new 1", "NNNN"), Node("new 2", "NNNN")}).outcome,
            ImportOutcome::kListFull);
  EXPECT_EQ(List(), full);
  EXPECT_EQ(Route(), "stale\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "1224.FD"));
}

// A file longer than the list's limit keeps what lies past it: the import rewrites the
// list whole, and the records it does not hold follow those it does, byte for byte.
TEST_F(NodeImportTest, KeepsTheRecordsPastTheListsLimit) {
  std::string held;
  for (int i = 0; i < kMaxNodes; ++i) held += Record(std::to_string(i), "NNNN");
  const std::string past = Record("past 1", "YYYY") + Record("past 2", "nnnn");
  WriteWholeFile(dir_ / "NODE.DAT", held + past);
  EXPECT_EQ(Import({Node("7", "YNYN")}).outcome, ImportOutcome::kImported);
  std::string expected = held;
  expected.replace(7 * kNodeRecordSize + kAddressWidth, 4, "YNYN");
  EXPECT_EQ(List(), expected + past);
}

TEST_F(NodeImportTest, MakesAMissingList) {
  EXPECT_EQ(Import({Node("1:1/1", "NNNN")}).outcome, ImportOutcome::kImported);
  EXPECT_EQ(List(), Record("1:1/1", "NNNN"));
  EXPECT_EQ(Route(), RouteFor(List()));
  EXPECT_FALSE(fs::exists(dir_ / "1224.FD"));  // no old route file to keep
}

}  // namespace
}  // namespace talwick
