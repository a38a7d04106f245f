#include "route/node_and_route.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "base/file_change.h"
#include "base/memory_disk_test_support.h"
#include "base/runtime_failure.h"
#include "base/scratch_dir_test_support.h"
#include "nodes/node_test_support.h"
#include "route/route_text.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

constexpr DateTime kToday{2026, 3, 5, 12, 0, 0};
constexpr RouteHeading kHeading{"1:1/1", "The Board"};

class NodeAndRouteTest : public ScratchDirTest {
 protected:
  fs::path File(std::string_view name) const { return dir_ / name; }
  void Write(std::string_view name, std::string_view bytes) const {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the call under test reads it.
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  // NODE.DAT's bytes, or nothing when there is no such file.
  std::optional<std::string> Nodes() const {
    std::ifstream in(File("NODE.DAT"), std::ios::binary);
    // Keeps a missing file apart from an empty one: an add that made NODE.DAT must remove it
    // again, not leave it empty.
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

// Every change of the command line, on a disk left with 0 to 24 free pages, and on one
// whose n-th call that writes finds it read-only (or failing): it is either done whole,
// or not one byte or name has changed and the failure says "nothing was changed"; and
// once the disk is mended, the same change made again is done.
TEST(NodeAndRouteFaultTest, EveryChangeIsDoneWholeOrNotAtAllAndARetryWorks) {
  std::string list;
  for (int i = 0; i < 40; ++i) list += Record("1:2/" + std::to_string(100 + i), "ynyn");
  const HoldFlags flags = {'N', 'y', 'N', 'y'};
  const ImportedNode imported[] = {{"1:2/100", {'N', 'N', 'N', 'N'}}, {"9:9/9", flags}};
  struct Change {
    const char* what;
    std::function<void(const Disk&)> run;
  };
  const Change changes[] = {
      {"--add", [&](const Disk& d) { AddNodeAndRoute(d, kHeading, "9:9/9", flags, kToday, {}); }},
      {"--drop", [&](const Disk& d) { DropNodeAndRoute(d, kHeading, "1:2/105", kToday, {}); }},
      {"--edit",
       [&](const Disk& d) { EditNodeAndRoute(d, kHeading, "1:2/107", flags, kToday, {}); }},
      {"--import", [&](const Disk& d) { ImportNodesAndRoute(d, kHeading, imported, kToday, {}); }},
  };
  auto fresh = [&](MemoryDisk& disk) {
    disk.Put("NODE.DAT", list);
    disk.Put("ROUTE.FD", RouteText(kHeading.SystemAddress, kHeading.BbsName, {}));
    disk.Put("0305.FD", "last year's backup\r\n");
  };
  struct Fault {
    std::string what;
    std::function<void(MemoryDisk&)> set;
  };
  std::vector<Fault> faults;
  for (long pages = 0; pages <= 24; ++pages) {
    faults.push_back({std::to_string(pages) + " free pages",
                      [pages](MemoryDisk& d) { d.LimitFreePages(pages); }});
  }
  for (int nth = 1; nth <= 40; ++nth) {
    for (int error : {EROFS, EIO}) {
      faults.push_back({"call " + std::to_string(nth) + " fails with " + std::strerror(error),
                        [nth, error](MemoryDisk& d) { d.FailCall(nth, error); }});
    }
  }
  for (const Change& change : changes) {
    MemoryDisk done;
    fresh(done);
    change.run(done);
    int failed = 0, completed = 0;
    for (const Fault& fault : faults) {
      SCOPED_TRACE(std::string(change.what) + ", " + fault.what);
      MemoryDisk disk;
      fresh(disk);
      const std::map<std::string, std::string> before = disk.Files();
      fault.set(disk);
      try {
        change.run(disk);
        ++completed;
      } catch (const PartlyChanged&) {
        ++completed;  // only the last flush of the directory failed: every file is new
      } catch (const RuntimeFailure& failure) {
        ++failed;
        EXPECT_TRUE(std::string(failure.what()).ends_with("; nothing was changed"))
            << failure.what();
        EXPECT_EQ(disk.Files(), before);
        disk.Heal();
        change.run(disk);
      }
      EXPECT_EQ(disk.Files(), done.Files());
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(completed, 0);
  }
}

}  // namespace
}  // namespace talwick
