#include "route/route_changes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/lock_test_support.h"
#include "base/memory_disk_test_support.h"
#include "base/runtime_failure.h"
#include "base/scratch_dir_test_support.h"
#include "base/test_files_support.h"
#include "nodes/node_record.h"
#include "route/route_text.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

// Feeds the pieces in order to one form and gathers what it hands on. Finish has to come before
// the return: only there can the form know that a last line without a line end is over and needs
// its CR LF.
std::string BackupOf(const std::vector<std::string_view>& pieces) {
  std::string out;
  ByteSink sink = [&](std::string_view bytes) { out.append(bytes); };
  BackupForm form(sink);
  for (std::string_view piece : pieces) form.Take(piece);
  form.Finish();
  return out;
}

// A line may be split anywhere between two reads of the old file: cut at every place,
// the backup comes out the same.
TEST(BackupFormTest, SameWhereverTheFileIsCut) {
  struct Case {
    std::string route, backup;
  };
  // Blanks go where a line end or the end of the file follows them, and a lone LF becomes CR LF. A
  // CR with no LF right after it is text: in the fifth case the blank before the first CR stays
  // and the one after it goes. An empty file gives no line at all.
  const Case cases[] = {
      {"", ""},
      {"a  \r\nb \n c \r\n", "a\r\nb\r\n c\r\n"},
      {"   \r\n\r\nx", "\r\n\r\nx\r\n"},
      {"cr\rinside \r\n", "cr\rinside\r\n"},
      {"a \r \r\n", "a \r\r\n"},
      {"a\r\r\n", "a\r\r\n"},
      {"end with cr \r", "end with cr \r\r\n"},
      {"end with blanks   ", "end with blanks\r\n"},
      {"two  blanks  inside \r\n;POLL \r\n", "two  blanks  inside\r\n;POLL\r\n"},
  };
  for (const Case& c : cases) {
    for (size_t cut = 0; cut <= c.route.size(); ++cut) {
      // The three pieces may be empty, as when both cuts fall on the same place. A text of 4 bytes
      // is tried in 15 ways.
      for (size_t second = cut; second <= c.route.size(); ++second) {
        std::string_view route(c.route);
        EXPECT_EQ(
            BackupOf({route.substr(0, cut), route.substr(cut, second - cut), route.substr(second)}),
            c.backup)
            << '"' << c.route << "\" cut at " << cut << " and " << second;
      }
    }
  }
}

TEST(BackupFormTest, ALargeFileComesOutWhole) {
  // Every line to mend; then lines already in backup form, with one to mend now and then
  // between them, as in a route file.
  std::string mended = std::string(100, 'x') + "\r\n";
  std::string clean = "Send-to 1:234/5\r\n";
  struct Case {
    std::string route, backup;
  };
  Case cases[2];
  for (int i = 0; i < 5000; ++i) {
    // A line here is 104 bytes and a piece 65536, so the first cut falls 16 bytes into a line, the
    // second 32, and so on through the line.
    cases[0].route += std::string(100, 'x') + "  \r\n", cases[0].backup += mended;
  }
  // One line longer than three pieces, without a line end: its single blank is known to be
  // trailing only at the end of the file.
  cases[0].route += std::string(200000, 'y') + " ";
  cases[0].backup += std::string(200000, 'y') + "\r\n";
  for (int i = 0; i < 100000; ++i) {
    // True for 13 of the 100000 lines, the first of them at 0, so long runs that need no change
    // lie between the lines that do.
    bool poll = i % 7919 == 0;
    cases[1].route += poll ? ";POLL \r\n" : clean;
    cases[1].backup += poll ? ";POLL\r\n" : clean;
  }
  for (const Case& c : cases) {
    std::vector<std::string_view> pieces;
    for (size_t at = 0; at < c.route.size(); at += 65536) {
      pieces.push_back(std::string_view(c.route).substr(at, 65536));
    }
    // Compared whole, without printing megabytes when they differ.
    std::string backup = BackupOf(pieces);
    EXPECT_TRUE(backup == c.backup) << backup.size() << " bytes, " << c.backup.size() << " wanted";
  }
}

class RouteChangeTest : public ScratchDirTest {
 protected:
  // The bytes of a NODE.DAT with these addresses. The flags are small letters, and a small n also
  // counts as released: schedules B and D release each node, A and C keep it held.
  static std::string Nodes(std::initializer_list<std::string_view> addresses) {
    std::string bytes;
    for (std::string_view address : addresses) {
      NodeRecord record;
      SetAddress(record, address);
      record.holdA = 'y', record.holdB = 'n', record.holdC = 'y', record.holdD = 'n';
      bytes += RecordBytes(record);
    }
    return bytes;
  }
  // The text a make should give for such bytes, which must be whole records. The address and name
  // have to match those the tests pass to the changes.
  static std::string Route(const std::string& nodes) {
    std::vector<NodeRecord> records;
    for (size_t at = 0; at < nodes.size(); at += kNodeRecordSize) {
      records.push_back(RecordFromBytes(std::string_view(nodes).substr(at, kNodeRecordSize)));
    }
    return RouteText("1:2/3", "The Board", records);
  }

  // Gives the backup name 0305.FD, month then day; the year has no part in it.
  const DateTime today_{2024, 3, 5, 12, 0, 0};
};

// Each change waits while another talwick holds the lock and builds from the list as
// that other one left it.
TEST_F(RouteChangeTest, EveryChangeWaitsForTheLockAndBuildsFromTheListAsItIsThen) {
  const std::string before = Nodes({"1:1/1"}), after = Nodes({"1:1/1", "2:2/2"});
  struct Case {
    const char* what;
    std::function<void(const LockWaitNotice&)> change;
    std::string route, backup;
  };
  const Case cases[] = {
      {"make", [&](auto& n) { MakeRouteFile(disk_, "1:2/3", "The Board", n); }, Route(after), ""},
      {"backup", [&](auto& n) { BackupRouteFile(disk_, today_, n); }, "old route\r\n",
       "old route\r\n"},
      {"refresh", [&](auto& n) { RefreshRouteFile(disk_, "1:2/3", "The Board", today_, n); },
       Route(after), "old route\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "0305.FD");
    WriteWholeFile(dir_ / "NODE.DAT", before);
    WriteWholeFile(dir_ / "ROUTE.FD", "old route  \r\n");
    WhileLocked run = RunWhileLocked(dir_, [&](const LockWaitNotice& notice) {
      c.change([&](bool waiting) {
        if (waiting) WriteWholeFile(dir_ / "NODE.DAT", after);  // the other talwick's add
        if (waiting) WriteWholeFile(dir_ / "ROUTE.FD", "old route\r\n");
        notice(waiting);
      });
    });
    EXPECT_EQ(run.notices, (std::vector<bool>{true, false}));
    EXPECT_EQ(run.files_meanwhile.count("0305.FD"), 0u);
    EXPECT_EQ(run.files_meanwhile["ROUTE.FD"], "old route\r\n");
    EXPECT_EQ(ReadWholeFile(dir_ / "ROUTE.FD"), c.route);
    std::string backup = fs::exists(dir_ / "0305.FD") ? ReadWholeFile(dir_ / "0305.FD") : "";
    EXPECT_EQ(backup, c.backup);
  }
}

TEST_F(RouteChangeTest, BackupSaysWhetherThereWasARouteFile) {
  EXPECT_EQ(BackupRouteFile(disk_, today_, {}), BackupOutcome::kNoRouteFile);
  EXPECT_FALSE(fs::exists(dir_ / "0305.FD"));
  WriteWholeFile(dir_ / "Route.Fd", "x \r\n");
  EXPECT_EQ(BackupRouteFile(disk_, today_, {}), BackupOutcome::kBackedUp);
  EXPECT_EQ(ReadWholeFile(dir_ / "0305.FD"), "x\r\n");
}

// A make, a backup or a refresh that fails at any call that writes (a full disk, a
// read-only one, a failing device) leaves the route file and the day's backup byte for
// byte as they were; the refresh writes both or neither.
TEST_F(RouteChangeTest, AFailingDiskLeavesTheRouteFileAndTheBackupAsTheyWere) {
  struct Case {
    const char* what;
    std::function<void(const Disk&)> change;
  };
  const Case cases[] = {
      {"a make", [&](const Disk& d) { MakeRouteFile(d, "1:2/3", "The Board", {}); }},
      {"a backup", [&](const Disk& d) { BackupRouteFile(d, today_, {}); }},
      {"a refresh", [&](const Disk& d) { RefreshRouteFile(d, "1:2/3", "The Board", today_, {}); }},
  };
  const std::map<std::string, std::string> before = {{"NODE.DAT", Nodes({"1:1/1", "2:2/2"})},
                                                     {"ROUTE.FD", "old route  \r\n"},
                                                     {"0305.FD", "last year's backup\r\n"}};
  for (const Case& c : cases) {
    MemoryDisk done;
    for (const auto& [name, bytes] : before) done.Put(name, bytes);
    c.change(done);
    for (int error : {ENOSPC, EROFS, EIO}) {
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(c.what) + ", call " + std::to_string(nth) + ", " +
                     std::strerror(error));
        MemoryDisk disk;
        for (const auto& [name, bytes] : before) disk.Put(name, bytes);
        disk.FailCall(nth, error);
        try {
          c.change(disk);
        } catch (const PartlyChanged&) {
          EXPECT_EQ(disk.Files(), done.Files());  // only the directory's last flush failed
          continue;
        } catch (const RuntimeFailure&) {
          EXPECT_EQ(disk.Files(), before);
          continue;
        }
        EXPECT_EQ(disk.Files(), done.Files());
        break;
      }
    }
  }
}

// A route file larger than any the program writes (a sparse one) is refused at once,
// naming its size: nothing of it is read or copied.
TEST_F(RouteChangeTest, ARouteFileOverTheBoundIsNotBackedUp) {
  WriteWholeFile(dir_ / "NODE.DAT", Nodes({"1:1/1"}));
  WriteWholeFile(dir_ / "ROUTE.FD", "old route\r\n");
  fs::resize_file(dir_ / "ROUTE.FD", uintmax_t{100} << 30);  // 100 GiB, sparse
  try {
    RefreshRouteFile(disk_, "1:2/3", "The Board", today_, {});
    ADD_FAILURE() << "backed up";
  } catch (const RuntimeFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("107374182400 bytes"), std::string::npos)
        << failure.what();
  }
  EXPECT_FALSE(fs::exists(dir_ / "0305.FD"));
  EXPECT_EQ(fs::file_size(dir_ / "ROUTE.FD"), uintmax_t{100} << 30);
}

}  // namespace
}  // namespace talwick
