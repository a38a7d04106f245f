#include "route/node_and_route.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "base/runtime_failure.h"
#include "base/scratch_dir_test_support.h"
#include "nodes/node_test_support.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

constexpr DateTime kToday{2026, 3, 5, 12, 0, 0};
constexpr RouteHeading kHeading{"1:1/1", "The Board"};

class NodeAndRouteTest : public ScratchDirTest {
 protected:
  fs::path File(std::string_view name) const { return dir_ / name; }
  void Write(std::string_view name, std::string_view bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  // NODE.DAT's bytes, or nothing when there is no such file.
  std::optional<std::string> Nodes() const {
    std::ifstream in(File("NODE.DAT"), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// Whatever the list held, damaged last records and no file at all included, a change
// whose route file cannot be read leaves it byte for byte as it was.
TEST_F(NodeAndRouteTest, AFailedRouteFilePutsTheListBackByteForByte) {
  const std::string a = Record("1:2/3", "yyyy"), b = Record("1:2/4", "nnnn");
  struct Case {
    std::string what;
    std::optional<std::string> list;
    std::function<void()> change;
  };
  HoldFlags flags = {'N', 'y', 'N', 'y'};
  auto add = [&] { AddNodeAndRoute(disk_, kHeading, "9:9/9", flags, kToday, {}); };
  auto edit = [&] { EditNodeAndRoute(disk_, kHeading, "1:2/4", flags, kToday, {}); };
  auto drop = [&] { DropNodeAndRoute(disk_, kHeading, "1:2/3", kToday, {}); };
  const ImportedNode imported[] = {{"1:2/3", {'N', 'N', 'N', 'N'}}, {"9:9/9", flags}};
  auto import = [&] { ImportNodesAndRoute(disk_, kHeading, imported, kToday, {}); };
  const Case cases[] = {
      {"add to no list", std::nullopt, add},
      {"add to an empty list", "", add},
      {"add to two records", a + b, add},
      {"add after a short part record (written over)", a + b.substr(0, 9), add},
      {"add after a long part record (filled with blanks)", a + b.substr(0, 11), add},
      {"edit a whole record", a + b, edit},
      {"edit a long part record (made whole)", a + b.substr(0, 12), edit},
      {"drop from a damaged list", a + b + a.substr(0, 15), drop},
      {"import into no list", std::nullopt, import},
      {"import into a damaged list", a + b + a.substr(0, 15), import},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(File("NODE.DAT"));
    fs::remove_all(File("ROUTE.FD"));
    if (c.list) Write("NODE.DAT", *c.list);
    fs::create_directory(File("ROUTE.FD"));  // cannot be backed up or replaced
    EXPECT_THROW(
        try { c.change(); } catch (const RuntimeFailure& failure) {
          EXPECT_TRUE(std::string(failure.what()).ends_with("; nothing was changed"))
              << failure.what();
          throw;
        },
        RuntimeFailure);
    EXPECT_EQ(Nodes(), c.list);
    fs::remove(File("ROUTE.FD"));
    // Mended, the same change is made, with its route file.
    c.change();
    EXPECT_NE(Nodes(), c.list);
    EXPECT_TRUE(fs::is_regular_file(File("ROUTE.FD")));
  }
}

// A refused change touches neither file: the route file is not even looked at.
TEST_F(NodeAndRouteTest, ARefusedChangeWritesNothing) {
  const std::string a = Record("1:2/3", "yyyy");
  Write("NODE.DAT", a);
  fs::create_directory(File("ROUTE.FD"));
  HoldFlags flags = {'n', 'n', 'n', 'n'};
  EXPECT_EQ(AddNodeAndRoute(disk_, kHeading, "1:2/3", flags, kToday, {}), StoreOutcome::kDuplicate);
  EXPECT_EQ(DropNodeAndRoute(disk_, kHeading, "7:7/7", kToday, {}), 0);
  EXPECT_EQ(EditNodeAndRoute(disk_, kHeading, "1:2/33", flags, kToday, {}),
            RewriteOutcome::kNotFound);
  const ImportedNode same[] = {{"1:2/3", {'y', 'y', 'y', 'y'}}};
  EXPECT_EQ(ImportNodesAndRoute(disk_, kHeading, same, kToday, {}).outcome,
            ImportOutcome::kUnchanged);
  EXPECT_EQ(Nodes(), a);
}

}  // namespace
}  // namespace talwick
