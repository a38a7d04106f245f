#include "nodes/node_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "base/memory_disk_test_support.h"
#include "base/runtime_failure.h"
#include "base/scratch_dir_test_support.h"
#include "base/test_files_support.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

NodeRecord Node(std::string_view address, std::string_view flags = "YNYN") {
  NodeRecord record;
  SetAddress(record, address);
  record.holdA = flags[0];
  record.holdB = flags[1];
  record.holdC = flags[2];
  record.holdD = flags[3];
  return record;
}

class NodeListTest : public ScratchDirTest {
 protected:
  fs::path NodeFile() const { return dir_ / "NODE.DAT"; }
  void WriteNodeFile(const std::string& bytes) const { WriteWholeFile(NodeFile(), bytes); }
  // Each record appended as a change of its own, as the dialogs store them.
  void AppendAll(std::initializer_list<NodeRecord> records) const {
    for (const NodeRecord& record : records) Append(disk_, record);
  }
  static void Append(const Disk& disk, const NodeRecord& record) {
    NodeList list = OpenNodeList(disk);
    FileChange change(disk);
    AppendNode(change, list, record);
    change.Commit();
  }
  static void Rewrite(const Disk& disk, int k, const NodeRecord& record) {
    NodeList list = OpenNodeList(disk);
    FileChange change(disk);
    RewriteNode(change, list, k, record);
    change.Commit();
  }
};

// Reading never makes a file: a missing list reads as empty, and the first append makes it.
TEST_F(NodeListTest, MissingFileReadsEmptyAndFirstAppendIsRecordOne) {
  NodeList list = OpenNodeList(disk_);
  EXPECT_FALSE(fs::exists(NodeFile()));
  EXPECT_EQ(NodeCount(list), 0);

  NodeRecord current = Node("unchanged");
  EXPECT_EQ(FindNode(list, "1:234/5", MatchRule::kExact, current), std::nullopt);
  EXPECT_EQ(current, Node("unchanged"));
  EXPECT_FALSE(fs::exists(NodeFile()));

  Append(disk_, Node("1:234/5", "YnxN"));
  EXPECT_EQ(NodeCount(OpenNodeList(disk_)), 1);
  CloseNodeList(list);
  EXPECT_EQ(list.file(), nullptr);
  EXPECT_EQ(ReadWholeFile(NodeFile()), "1:234/5         YnxN");
}

TEST_F(NodeListTest, OpensTheFileWhateverTheCaseOfItsName) {
  WriteWholeFile(dir_ / "node.dat", "1:1/1           NNNN");
  NodeList list = OpenNodeList(disk_);
  EXPECT_EQ(NodeCount(list), 1);
  EXPECT_FALSE(fs::exists(NodeFile()));
}

TEST_F(NodeListTest, CountIsLengthOverTwentyRoundedHalfToEven) {
  struct Case {
    int length;
    int count;
  };
  for (Case c : {Case{0, 0},
                 {9, 0},
                 {10, 0},
                 {11, 1},
                 {20, 1},
                 {29, 1},
                 {30, 2},
                 {31, 2},
                 {50, 2},
                 {51, 3},
                 {70, 4},
                 {90, 4},
                 {110, 6}}) {
    WriteNodeFile(std::string(c.length, 'x'));
    NodeList list = OpenNodeList(disk_);
    EXPECT_EQ(NodeCount(list), c.count) << c.length << " bytes";
  }
}

TEST_F(NodeListTest, PartialLastRecordReadsMissingBytesAsBlanks) {
  WriteNodeFile("1:1/1           YYYY2:2/2");          // 25 bytes: a damaged second record
  WriteNodeFile(ReadWholeFile(NodeFile()) + "22222");  // 30 bytes count 2
  NodeList list = OpenNodeList(disk_);
  ASSERT_EQ(NodeCount(list), 2);
  NodeRecord current;
  ReadNode(list, 2, current);
  EXPECT_EQ(RecordBytes(current), "2:2/222222          ");
  EXPECT_EQ(ReadAllNodes(list).back(), current);

  // The next append lands at record count+1, past the damaged tail.
  Append(disk_, Node("3:3/3"));
  EXPECT_EQ(fs::file_size(NodeFile()), 60u);
  ReadNode(OpenNodeList(disk_), 3, current);
  EXPECT_EQ(current, Node("3:3/3"));
}

// Found by the node record fuzzer: the append past a partial last record left the
// record's missing bytes as zeros, so the record read differently after it.
TEST_F(NodeListTest, AnAppendLeavesThePartialLastRecordAsItReadBefore) {
  const std::string two = RecordBytes(Node("1:1/1")) + RecordBytes(Node("2:2/2"));
  for (size_t length : {31u, 35u, 50u}) {  // counted 2, 2 and 2: rounded up, up, down
    SCOPED_TRACE(std::to_string(length) + " bytes");
    WriteNodeFile(two.substr(0, length) + std::string(length > 40 ? length - 40 : 0, 'x'));
    NodeList list = OpenNodeList(disk_);
    ASSERT_EQ(NodeCount(list), 2);
    std::vector<NodeRecord> before = ReadAllNodes(list);
    Append(disk_, Node("3:3/3"));
    std::vector<NodeRecord> after = ReadAllNodes(OpenNodeList(disk_));
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], Node("3:3/3"));
    EXPECT_EQ(fs::file_size(NodeFile()), 60u);
  }
}

TEST_F(NodeListTest, RecordsWhollyPastTheEndReadAsBlanks) {
  WriteNodeFile(std::string(70, 'z'));  // counts 4: record 4 has 10 bytes
  NodeList list = OpenNodeList(disk_);
  std::vector<NodeRecord> all = ReadAllNodes(list);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(RecordBytes(all[3]), std::string(10, 'z') + std::string(10, ' '));
  NodeRecord current;
  ReadNode(list, 9, current);
  EXPECT_EQ(RecordBytes(current), std::string(20, ' '));
}

TEST_F(NodeListTest, ExactRuleTellsCaseApartAndInsensitiveRuleTakesTheFirst) {
  AppendAll({Node("net:Hub", "YYYY"), Node("NET:HUB", "NNNN"), Node(" 1:2/3", "xxxx")});
  NodeList list = OpenNodeList(disk_);
  NodeRecord current;
  struct Case {
    std::string_view text;
    MatchRule rule;
    std::optional<int> found;
  };
  for (Case c : {Case{"NET:HUB", MatchRule::kExact, 2},
                 {"net:Hub", MatchRule::kExact, 1},
                 {"Net:hub", MatchRule::kExact, std::nullopt},
                 {"NET:HUB", MatchRule::kCaseInsensitive, 1},
                 {"Net:hub   ", MatchRule::kCaseInsensitive, 1},  // trailing blanks dropped
                 {"NET:HUB  ", MatchRule::kExact, 2},
                 {"1:2/3", MatchRule::kExact, std::nullopt},  // leading blanks count
                 {" 1:2/3", MatchRule::kCaseInsensitive, 3},
                 {"", MatchRule::kExact, std::nullopt}}) {
    EXPECT_EQ(FindNode(list, c.text, c.rule, current), c.found) << '"' << c.text << '"';
    if (c.found) {
      ReadNode(list, *c.found, current);
      NodeRecord found;
      FindNode(list, c.text, c.rule, found);
      EXPECT_EQ(found, current);
    }
  }
  // Nothing found: the last record read stays in the current record.
  FindNode(list, "9:9/9", MatchRule::kCaseInsensitive, current);
  EXPECT_EQ(current, Node(" 1:2/3", "xxxx"));
}

TEST_F(NodeListTest, LongAddressIsStoredCutAndNotFoundByItsFullText) {
  const std::string full = "21:1234/5678.9012345";  // 20 characters
  ASSERT_EQ(full.size(), 20u);
  AppendAll({Node(full)});
  EXPECT_EQ(ReadWholeFile(NodeFile()).substr(0, 16), full.substr(0, 16));
  NodeList list = OpenNodeList(disk_);
  NodeRecord current;
  EXPECT_EQ(FindNode(list, full, MatchRule::kExact, current), std::nullopt);
  EXPECT_EQ(FindNode(list, full, MatchRule::kCaseInsensitive, current), std::nullopt);
  EXPECT_EQ(FindNode(list, full.substr(0, 16), MatchRule::kExact, current), 1);
}

TEST_F(NodeListTest, EveryByteValueIsKept) {
  std::string bytes;
  for (int i = 0; i < 260; ++i) bytes += static_cast<char>(i % 256);
  for (int k = 0; k < 13; ++k) Append(disk_, RecordFromBytes(bytes.substr(k * 20, 20)));
  EXPECT_EQ(ReadWholeFile(NodeFile()), bytes);
  NodeList list = OpenNodeList(disk_);
  std::string read_back;
  for (const NodeRecord& record : ReadAllNodes(list)) read_back += RecordBytes(record);
  EXPECT_EQ(read_back, bytes);
}

TEST_F(NodeListTest, CaseInsensitiveRuleFoldsAsciiLettersOnly) {
  struct Case {
    std::string stored, typed;
    bool matches;
  };
  for (const Case& c : {Case{"abc:z", "ABC:Z", true}, Case{"\x84", "\x8e", false},
                        Case{"\xe0", "\xc0", false}, Case{"\xff", "\xff", true},
                        Case{"[`{", "{@[", false}, Case{std::string("a\0b", 3), "A", false}}) {
    EXPECT_EQ(AddressMatches(Node(c.stored), c.typed, MatchRule::kCaseInsensitive), c.matches)
        << c.stored << " / " << c.typed;
  }
}

TEST_F(NodeListTest, RewriteReplacesOnlyItsRecord) {
  AppendAll({Node("1:1/1", "YYYY"), Node("2:2/2", "YYYY"), Node("3:3/3", "YYYY")});
  Rewrite(disk_, 2, Node("2:2/2", "nNyx"));
  EXPECT_EQ(NodeCount(OpenNodeList(disk_)), 3);
  EXPECT_EQ(ReadWholeFile(NodeFile()),
            "1:1/1           YYYY2:2/2           nNyx3:3/3           YYYY");
  EXPECT_THROW(Rewrite(disk_, 4, Node("4:4/4")), RuntimeFailure);
  EXPECT_THROW(Rewrite(disk_, 0, Node("0:0/0")), RuntimeFailure);
  EXPECT_EQ(fs::file_size(NodeFile()), 60u);
  // A damaged last record is written whole; the bytes before and after the record stay.
  WriteNodeFile(std::string(52, 'z'));  // counts 3: record 3 has 12 bytes
  Rewrite(disk_, 3, Node("3:3/3", "nnnn"));
  EXPECT_EQ(ReadWholeFile(NodeFile()), std::string(40, 'z') + RecordBytes(Node("3:3/3", "nnnn")));
  WriteNodeFile(std::string(70, 'z'));
  Rewrite(disk_, 2, Node("2:2/2", "nnnn"));
  EXPECT_EQ(ReadWholeFile(NodeFile()),
            std::string(20, 'z') + RecordBytes(Node("2:2/2", "nnnn")) + std::string(30, 'z'));
}

TEST_F(NodeListTest, AppendStopsAtTheLastRecordTheListHolds) {
  WriteNodeFile("");
  fs::resize_file(NodeFile(), (kMaxNodes - 1) * kNodeRecordSize);
  Append(disk_, Node("last:1/1"));
  NodeList list = OpenNodeList(disk_);
  EXPECT_EQ(NodeCount(list), kMaxNodes);
  NodeRecord current;
  ReadNode(list, kMaxNodes, current);
  EXPECT_EQ(current, Node("last:1/1"));

  EXPECT_THROW(Append(disk_, Node("one:too/many")), RuntimeFailure);
  EXPECT_EQ(fs::file_size(NodeFile()), static_cast<uintmax_t>(kMaxNodes) * kNodeRecordSize);
  // A still longer file counts no more than the list can hold.
  fs::resize_file(NodeFile(), (kMaxNodes + 5) * kNodeRecordSize);
  EXPECT_EQ(NodeCount(OpenNodeList(disk_)), kMaxNodes);
}

// The append and the rewrite write the list anew: a full disk, a read-only one or a
// failing device at any call leaves the old list as it was, and no part record.
TEST_F(NodeListTest, AFailingDiskLeavesTheListAsItWas) {
  const std::string before = RecordBytes(Node("1:1/1")) + RecordBytes(Node("2:2/2"));
  for (int error : {ENOSPC, EROFS, EIO}) {
    for (bool rewrite : {false, true}) {
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(rewrite ? "rewrite" : "append") + ", call " + std::to_string(nth) +
                     ", " + std::strerror(error));
        MemoryDisk disk;
        disk.Put("NODE.DAT", before);
        disk.FailCall(nth, error);
        try {
          rewrite ? Rewrite(disk, 2, Node("2:2/2", "nnnn")) : Append(disk, Node("3:3/3"));
        } catch (const PartlyChanged&) {
          // Only the directory's flush after the rename failed: the new list stands whole.
          EXPECT_EQ(disk.Get("NODE.DAT")->size(), rewrite ? 40u : 60u);
          continue;
        } catch (const RuntimeFailure&) {
          EXPECT_EQ(disk.Files(), (std::map<std::string, std::string>{{"NODE.DAT", before}}));
          continue;
        }
        EXPECT_EQ(disk.Get("NODE.DAT")->size(), rewrite ? 40u : 60u);
        break;  // past the last call: done
      }
    }
  }
}

// NODE.DAT far larger than any list (a sparse file) is refused at once, naming its size,
// before a byte of it is read.
TEST_F(NodeListTest, AListFileOverTheBoundIsRefusedAtOnce) {
  WriteNodeFile(RecordBytes(Node("1:1/1")));
  fs::resize_file(NodeFile(), uintmax_t{100} << 30);  // 100 GiB, sparse
  try {
    OpenNodeList(disk_);
    ADD_FAILURE() << "read";
  } catch (const RuntimeFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("107374182400 bytes"), std::string::npos)
        << failure.what();
  }
  fs::resize_file(NodeFile(), kLargestListFile);
  EXPECT_EQ(NodeCount(OpenNodeList(disk_)), kMaxNodes);
}

}  // namespace
}  // namespace talwick
