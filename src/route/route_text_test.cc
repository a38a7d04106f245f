/*
 * Checks the route text against a stored example byte for byte, against line and byte counts
 * worked out by hand, and against the other ways of producing it. RouteText makes the text
 * straight from records, BuildRouteText first reads them from NODE.DAT in the scratch directory,
 * and WriteRouteText streams it in pieces; for the same list they must agree. Node makes the
 * records, while Lines and ReleaseLines cut a text up for counting. A change to the layout
 * therefore touches the example file and the counts 108, 33 and 358 together.
 */
#include "route/route_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "base/scratch_dir_test_support.h"
#include "base/test_files_support.h"
#include "nodes/node_list.h"
#include "nodes/node_test_support.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

// `flags` needs at least four characters, for schedules A to D in that order, since indexing a
// string_view is unchecked.
NodeRecord Node(std::string_view address, std::string_view flags) {
  NodeRecord record;
  SetAddress(record, address);
  record.holdA = flags[0];
  record.holdB = flags[1];
  record.holdC = flags[2];
  record.holdD = flags[3];
  return record;
}

// The lines of a text whose every line ends in CR LF; fails on a bare CR or LF.
std::vector<std::string> Lines(std::string_view text) {
  // The lines are copied into strings, so the result outlives a temporary text such as the one
  // RouteText returns.
  std::vector<std::string> lines;
  while (!text.empty()) {
    size_t end = text.find("\r\n");
    EXPECT_NE(end, std::string_view::npos) << "last line has no CR LF";
    // EXPECT does not leave the function, and ASSERT cannot be used where a value is returned, so
    // the loop must end here: npos + 2 wraps round to 1 and would go on dropping one character at
    // a time.
    if (end == std::string_view::npos) break;
    std::string_view line = text.substr(0, end);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos) << "bare line end";
    lines.emplace_back(line);
    text.remove_prefix(end + 2);
  }
  return lines;
}

std::string WorkedExample() {
  return ReadWholeFile(fs::path(TALWICK_SOURCE_DIR) / "src/route/testdata/worked_example.fd");
}

// The flags are opposites, so each of the blocks A to D has one released and one held node: A
// gives ";unhold 1:234/100" and "unhold 1:234/200", B the reverse.
const std::vector<NodeRecord> kExampleNodes = {Node("1:234/100", "YNYN"),
                                               Node("1:234/200", "NYNY")};

// The release lines of a text, in order: one per node and schedule.
std::vector<std::string> ReleaseLines(std::string_view text) {
  std::vector<std::string> releases;
  for (const std::string& line : Lines(text)) {
    // The "hold " lines and "Hold *" begin differently, so they stay out.
    if (line.starts_with("unhold ") || line.starts_with(";unhold ")) releases.push_back(line);
  }
  return releases;
}

class RouteTextTest : public ScratchDirTest {
 protected:
  void StoreNodes(const std::vector<NodeRecord>& nodes) const { AppendNodes(disk_, nodes); }
};

TEST_F(RouteTextTest, WorkedExampleByteForByte) {
  std::string expected = WorkedExample();
  // 108 fixed lines and 33 for each of the two nodes make 174. Lines also checks that the stored
  // file still has its CR LF ends before the texts are compared.
  ASSERT_EQ(Lines(expected).size(), 174u);
  EXPECT_EQ(RouteText("1:234/567", "The Example Board", kExampleNodes), expected);
}

TEST_F(RouteTextTest, FromTheFileToTheFileGivesTheSameBytes) {
  StoreNodes(kExampleNodes);
  NodeRecord current;
  // The blanks after the address and the name must be trimmed, or the header would differ from the
  // example's.
  std::string text = BuildRouteText(disk_, "1:234/567  ", "The Example Board ", current);
  EXPECT_EQ(current, kExampleNodes.back());
  WriteRouteFile(disk_, text);
  EXPECT_EQ(ReadWholeFile(dir_ / "ROUTE.FD"), WorkedExample());
  // A second build, written again, is byte-identical.
  WriteRouteFile(disk_, BuildRouteText(disk_, "1:234/567", "The Example Board", current));
  EXPECT_EQ(ReadWholeFile(dir_ / "ROUTE.FD"), WorkedExample());
}

// The empty list keeps every fixed line of the example and none of its node lines.
TEST_F(RouteTextTest, EmptyListGivesTheHundredAndEightFixedLines) {
  std::string expected;
  for (const std::string& line : Lines(WorkedExample())) {
    // This drops 66 of the 174 lines. The header stays, as its address is 1:234/567 and stands in
    // mid-line.
    if (!line.ends_with("1:234/100") && !line.ends_with("1:234/200")) expected += line + "\r\n";
  }
  std::string text = RouteText("1:234/567", "The Example Board", {});
  EXPECT_EQ(Lines(text).size(), 108u);
  EXPECT_EQ(text, expected);
  EXPECT_TRUE(text.ends_with(
      ";----------------------------------------------------------------------------\r\n"));
}

// A missing list reads as empty; reading it makes no file.
TEST_F(RouteTextTest, NoNodeListIsAnEmptyListAndCurrentStaysAsItWas) {
  // BuildRouteText assigns `current` only when the list has a last record, so this recognisable
  // value has to survive.
  NodeRecord current = Node("kept", "xxxx");
  std::string text = BuildRouteText(disk_, "1:1/1", "Board", current);
  EXPECT_EQ(current, Node("kept", "xxxx"));
  EXPECT_FALSE(fs::exists(dir_ / "NODE.DAT"));
  EXPECT_EQ(text, RouteText("1:1/1", "Board", {}));
}

// Each schedule's release line follows that schedule's own flag, whatever the others say.
TEST_F(RouteTextTest, HoldFlagsPerSchedule) {
  struct Case {
    char flag;
    bool released;
  };
  const Case cases[] = {{'N', true},  {'n', true},  {'Y', false},    {'y', false},
                        {' ', false}, {'x', false}, {'\xff', false}, {'\0', false}};
  for (Case c : cases) {
    for (int schedule = 0; schedule < 4; ++schedule) {
      for (char others : {'Y', 'N'}) {
        std::string flags(4, others);
        flags[schedule] = c.flag;
        std::vector<std::string> releases =
            ReleaseLines(RouteText("1:1/1", "B", std::vector{Node("2:2/2", flags)}));
        ASSERT_EQ(releases.size(), 4u);
        for (int s = 0; s < 4; ++s) {
          // One node gives one release line per block, so releases[s] belongs to block s. With 'Y'
          // in schedule B and 'N' elsewhere, only releases[1] starts with ";unhold ".
          bool released = s == schedule ? c.released : others == 'N';
          EXPECT_EQ(releases[s], released ? "unhold 2:2/2" : ";unhold 2:2/2")
              << "flag " << int(static_cast<unsigned char>(c.flag)) << " in schedule "
              << "ABCD"[schedule] << ", others " << others << ", block "
              << "ABCD"[s];
        }
      }
    }
  }
}

TEST_F(RouteTextTest, AddressesAreWrittenTrimmedWithLeadingBlanksKept) {
  // Twenty characters are four more than an address field holds, so the record keeps
  // "21:1234/5678.901". The first node's address fills the 16 exactly.
  const std::string twenty = "21:1234/5678.9012345";
  StoreNodes({Node("2:2222/2222.2222", "NNNN"), Node(twenty, "NNNN"), Node("  3:3/3", "NNNN")});
  NodeRecord current;
  std::vector<std::string> lines = Lines(BuildRouteText(disk_, "1:1/1", "B", current));
  auto count = [&](const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
  };
  // "Send-to " comes in block @ as well as in A to D, hence five; the other words come only in A
  // to D, hence four.
  EXPECT_EQ(count("Send-to 2:2222/2222.2222"), 5);
  EXPECT_EQ(count("Route-Files " + twenty.substr(0, 16)), 4);
  EXPECT_EQ(count("unhold " + twenty.substr(0, 16)), 4);
  EXPECT_EQ(count("Files-for   3:3/3"), 4);
  EXPECT_EQ(count("hold   3:3/3"), 4);
}

TEST_F(RouteTextTest, HeaderLinesJoinTheirLiteralsWithTheTrimmedTexts) {
  std::vector<std::string> lines = Lines(RouteText("", "  Board  ", {}));
  EXPECT_EQ(lines[1], ";-------------------------=ROUTE.FD for =-------------------------");
  EXPECT_EQ(lines[2], ";-----------------------------=  Board=----------------------------");
  EXPECT_EQ(lines[1].size(), 66u);
  EXPECT_EQ(RouteText("  ", "", {}), RouteText("", "", {}));
}

// 108 fixed lines, then 33 lines and 33 x L + 358 to 362 bytes for each node. 46 nodes
// of 9 characters with a BBS name of 20 pass 32,767 bytes, and still make a whole file.
TEST_F(RouteTextTest, SizeGrowsByTheNodeLinesOnly) {
  const std::string bbs = "Twenty Character BBS";
  ASSERT_EQ(bbs.size(), 20u);
  size_t fixed = RouteText("1:234/567", bbs, {}).size();
  std::vector<NodeRecord> nodes;
  size_t expected = fixed;
  for (int i = 0; i < 46; ++i) {
    std::string address = "1:234/" + std::to_string(100 + i);
    std::string flags = {"NYxn"[i % 4], "yN Y"[i % 4], "NNYY"[i % 4], "Nnyn"[i % 4]};
    nodes.push_back(Node(address, flags));
    int held = static_cast<int>(
        std::count_if(flags.begin(), flags.end(), [](char f) { return f != 'N' && f != 'n'; }));
    // Send-to takes 5 x 8 bytes; the five forwarding words (51), "hold " (5) and "unhold " (7)
    // take 4 x 63; 33 line ends take 66: together 358. Each held flag adds one semicolon. The
    // first node, with flags "NyNN", takes 33 x 9 + 358 + 1 = 656 bytes.
    expected += 33 * address.size() + 358 + held;
  }
  std::string text = RouteText("1:234/567", bbs, nodes);
  EXPECT_EQ(text.size(), expected);
  EXPECT_GT(text.size(), 32767u);
  EXPECT_EQ(Lines(text).size(), 108u + 33 * 46);
  // Reserved once to the final size: no growth while it was appended.
  EXPECT_EQ(text.capacity(), text.size());

  StoreNodes(nodes);
  NodeRecord current;
  WriteRouteFile(disk_, BuildRouteText(disk_, "1:234/567", bbs, current));
  EXPECT_EQ(ReadWholeFile(dir_ / "ROUTE.FD"), text);
}

TEST_F(RouteTextTest, FullListIsWrittenCompletely) {
  std::string records;
  size_t expected = RouteText("1:234/567", "The Example Board", {}).size();
  for (int i = 0; i < kMaxNodes; ++i) {
    std::string address = "1:" + std::to_string(i / 1000) + "/" + std::to_string(i % 1000);
    NodeRecord node = Node(address, i % 2 ? "NYNY" : "YNYN");
    records += RecordBytes(node);
    // Both flag patterns hold two schedules, so 358 + 2 = 360. The first address, "1:0/0", gives
    // 33 x 5 + 360 = 525 bytes.
    expected += 33 * address.size() + 360;
  }
  WriteWholeFile(dir_ / "NODE.DAT", records);

  NodeRecord current;
  auto start = std::chrono::steady_clock::now();
  std::string text = BuildRouteText(disk_, "1:234/567", "The Example Board", current);
  auto built = std::chrono::steady_clock::now();
  WriteRouteFile(disk_, text);
  auto written = std::chrono::steady_clock::now();
  auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  // The times are only printed; no limit is tested.
  std::cout << "32,767 nodes: " << text.size() << " bytes, built in " << ms(built - start)
            << " ms, written in " << ms(written - built) << " ms\n";

  // A record is 20 bytes, so this is the last one in the file.
  EXPECT_EQ(current, RecordFromBytes(records.substr(records.size() - 20)));
  EXPECT_EQ(text.size(), expected);
  std::string on_disk = ReadWholeFile(dir_ / "ROUTE.FD");
  EXPECT_EQ(on_disk.size(), expected);
  EXPECT_EQ(std::count(on_disk.begin(), on_disk.end(), '\n'), 108 + 33 * kMaxNodes);
  // Comparing inside EXPECT_TRUE keeps a failure from printing both texts, which run to many
  // megabytes.
  EXPECT_TRUE(on_disk == text);
}

TEST_F(RouteTextTest, WriteReplacesTheExistingFileOfAnySpelling) {
  // The old content is far longer than the new, so any of it left behind would show.
  WriteWholeFile(dir_ / "route.fd", std::string(100000, 'o'));
  WriteRouteFile(disk_, "new\r\n");
  EXPECT_EQ(ReadWholeFile(dir_ / "route.fd"), "new\r\n");
  // This check needs a file system that tells upper from lower case.
  EXPECT_FALSE(fs::exists(dir_ / "ROUTE.FD"));
}

TEST_F(RouteTextTest, WriteFollowsALinkAndKeepsIt) {
  fs::create_directory(dir_ / "mailer");
  WriteWholeFile(dir_ / "mailer/route.fd", "old\r\n");
  // The target is relative to the link's own directory. Replacing the link itself would leave
  // "old" in the target and turn ROUTE.FD into a plain file.
  fs::create_symlink("mailer/route.fd", dir_ / "ROUTE.FD");
  WriteRouteFile(disk_, "new\r\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "ROUTE.FD"));
  EXPECT_EQ(ReadWholeFile(dir_ / "mailer/route.fd"), "new\r\n");
}

// The streamed text is the text, whatever the list: empty, small, and larger than the
// blocks it is handed on in, with addresses of every length and every kind of flag; no
// piece is empty.
TEST_F(RouteTextTest, StreamedTextIsTheTextAndTheFileTheSame) {
  std::vector<NodeRecord> many;
  for (int i = 0; i < 5000; ++i) {
    // The length runs from 0 to 16 as i % 17; at least 23 characters are there to cut from. The
    // 5000 nodes make about 3 MB, more than the 1 MiB streaming block, so several pieces are
    // handed on.
    std::string address = ("1:234/" + std::to_string(i) + "xxxxxxxxxxxxxxxx").substr(0, i % 17);
    std::string flags = {"NYxn"[i % 4], "yN Y"[i % 3], "NNYY"[i % 4], "Nn"[i % 2]};
    many.push_back(Node(address, flags));
  }
  for (const std::vector<NodeRecord>& nodes : {std::vector<NodeRecord>{}, kExampleNodes, many}) {
    SCOPED_TRACE(nodes.size());
    std::string streamed;
    WriteRouteText("1:234/567 ", "The Example Board", nodes, [&](std::string_view piece) {
      EXPECT_FALSE(piece.empty());
      streamed.append(piece);
    });
    std::string text = RouteText("1:234/567", "The Example Board", nodes);
    EXPECT_EQ(streamed, text);
    {
      FileChange change(disk_);
      WriteRouteFile(change, disk_, "1:234/567", "The Example Board", nodes);
      change.Commit();
    }
    EXPECT_EQ(ReadWholeFile(dir_ / "ROUTE.FD"), text);
  }
}

}  // namespace
}  // namespace talwick
