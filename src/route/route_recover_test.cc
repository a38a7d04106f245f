#include "route/route_recover.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/scratch_dir_test_support.h"
#include "base/test_files_support.h"
#include "nodes/node_list.h"
#include "nodes/record_faults.h"
#include "route/route_changes.h"
#include "route/route_text.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

// Neither this nor the name is passed to RecoverNodeList, which has to read both back from the
// second and third lines of the route file.
constexpr std::string_view kAddress = "1:234/5";
// A name longer than any line of the route text's body.
const std::string kName = "The Test Board of " + std::string(300, 'B');

// Addresses of 0 to 16 characters of any byte but a control code (no route file is
// written of those), none ending in a blank (the list stores them trimmed); flags Y or N.
std::string RandomList(size_t count, std::mt19937& random) {
  std::uniform_int_distribution<int> length(0, kAddressWidth), byte(1, 255), flag(0, 1);
  std::string bytes;
  for (size_t i = 0; i < count; ++i) {
    NodeRecord node;
    std::string address;
    for (int n = length(random); n > 0; --n) {
      char c;
      do {
        c = static_cast<char>(byte(random));
      } while (IsControlByte(c));
      address += c;
    }
    while (!address.empty() && address.back() == ' ') address.pop_back();
    SetAddress(node, address);
    for (char* f : {&node.holdA, &node.holdB, &node.holdC, &node.holdD})
      *f = flag(random) ? 'Y' : 'N';
    bytes += RecordBytes(node);
  }
  return bytes;
}

class RouteRecoverTest : public ScratchDirTest {
 protected:
  fs::path NodeFile() const { return dir_ / "NODE.DAT"; }
  void MakeRoute() { MakeRouteFile(disk_, kAddress, kName, {}); }
};

// --make and then --recover give NODE.DAT back byte for byte, from ROUTE.FD and from its
// dated backup, for lists of the sizes that matter up to the list's limit.
TEST_F(RouteRecoverTest, GivesTheListBackFromBothForms) {
  std::mt19937 random(22);
  std::vector<size_t> sizes = {0, 1, 2, 3, 17, 1000, 32766, 32767};
  std::uniform_int_distribution<size_t> any(4, 32765);
  for (int i = 0; i < 3; ++i) sizes.push_back(any(random));
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    std::string list = RandomList(size, random);
    WriteWholeFile(NodeFile(), list);
    MakeRoute();
    ASSERT_EQ(BackupRouteFile(disk_, DateTime{2026, 12, 24, 0, 0, 0}, {}),
              BackupOutcome::kBackedUp);
    for (std::string_view form : {"ROUTE.FD", "1224.FD"}) {
      SCOPED_TRACE(form);
      fs::remove(NodeFile());
      Recovery recovery = RecoverNodeList(disk_, dir_ / form, {});
      ASSERT_EQ(recovery.outcome, RecoverOutcome::kRecovered) << "line " << recovery.line;
      EXPECT_EQ(recovery.nodes, size);
      ASSERT_TRUE(ReadWholeFile(NodeFile()) == list);
    }
  }
}

TEST_F(RouteRecoverTest, RefusesAnExistingListAndWhatNoRouteFileOfThisProgramHolds) {
  std::mt19937 random(1);
  WriteWholeFile(NodeFile(), RandomList(3, random));
  MakeRoute();
  std::string route = ReadWholeFile(dir_ / "ROUTE.FD");
  // An existing NODE.DAT, in any spelling, stays as it is.
  fs::rename(NodeFile(), dir_ / "node.dat");
  std::string kept = ReadWholeFile(dir_ / "node.dat");
  EXPECT_EQ(RecoverNodeList(disk_, dir_ / "ROUTE.FD", {}).outcome, RecoverOutcome::kNodeListExists);
  EXPECT_EQ(ReadWholeFile(dir_ / "node.dat"), kept);
  fs::remove(dir_ / "node.dat");

  struct Case {
    std::string name, text;
    size_t line;
  };
  size_t lines = static_cast<size_t>(std::count(route.begin(), route.end(), '\n'));
  size_t schedule_a = route.find("unhold ");
  const Case cases[] = {
      {"empty", "", 1},
      {"another file", "1:234/5\r\nThe Test Board\r\n", 1},
      {"the header edited", "x" + route.substr(1), 1},
      {"a release line edited by hand",
       route.substr(0, schedule_a) + "unhold  " + route.substr(schedule_a + 7),
       static_cast<size_t>(std::count(route.begin(), route.begin() + schedule_a, '\n')) + 1},
      {"cut short", route.substr(0, route.size() - 4), lines},
      {"one line more", route + "Send-to 1:2/3\r\n", lines + 1},
      {"a node line more",
       route.substr(0, route.find("\r\n;\r\nHold *")) + "\r\nSend-to 9:9/9" +
           route.substr(route.find("\r\n;\r\nHold *")),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(dir_ / "OLD.FD", c.text);
    Recovery recovery = RecoverNodeList(disk_, dir_ / "OLD.FD", {});
    EXPECT_EQ(recovery.outcome, RecoverOutcome::kNotRouteFile);
    if (c.line != 0) {
      EXPECT_EQ(recovery.line, c.line);  // 0: somewhere further on
    }
    EXPECT_FALSE(fs::exists(NodeFile()));
    fs::remove(NodeFile());
  }
}

}  // namespace
}  // namespace talwick
