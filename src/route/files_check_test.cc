/*
 * Runs CheckFiles over a scratch directory and compares its findings, as text and in order, with
 * the ones expected. A test writes TALWICK.CFG, NODE.DAT and ROUTE.FD so that they agree, the
 * route text being made from the records of the list itself, and then spoils one thing or adds a
 * nodelist. A list written anew therefore needs its ROUTE.FD written anew too, or a stale route
 * file joins the findings. Nodelists get a reckoned CRC for the same reason. The CRC class is also
 * tested by itself.
 */
#include "route/files_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/scratch_dir_test_support.h"
#include "base/test_files_support.h"
#include "nodes/fido_nodelist.h"
#include "nodes/node_list.h"
#include "nodes/node_test_support.h"
#include "route/route_text.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

// The address and board name must stay the ones RouteFor passes on: with either changed here
// alone, even the "all well" case would find ROUTE.FD differing.
constexpr std::string_view kConfig = "1:234/5\r\nThe Test Board\r\nSam Sysop\r\n";

// The route text of the list's first 32,767 whole records, as an older talwick wrote it
// for any list, control codes included.
std::string RouteFor(std::string_view list) {
  std::vector<NodeRecord> nodes;
  // The size test leaves out a part record at the end and the kMaxNodes test those past the limit,
  // so cases with such lists yield only the finding about NODE.DAT.
  for (size_t at = 0; at + kNodeRecordSize <= list.size() && nodes.size() < kMaxNodes;
       at += kNodeRecordSize) {
    nodes.push_back(RecordFromBytes(list.substr(at, kNodeRecordSize)));
  }
  std::string text;
  WriteRouteText("1:234/5", "The Test Board", nodes,
                 [&](std::string_view piece) { text += piece; });
  return text;
}

// A nodelist of these entry lines, its first line stating its CRC, reckoned here.
std::string Nodelist(std::string_view entries, std::string_view line_end = "\r\n") {
  std::string body;
  for (size_t at = 0; at < entries.size();) {
    // An entry without a line feed after it ends at the end of the text: find gives npos, min cuts
    // that to the size, and the loop stops after it.
    size_t end = std::min(entries.find('\n', at), entries.size());
    body += std::string(entries.substr(at, end - at)) + "\r\n";
    at = end + 1;
  }
  // The CRC starts at 0, takes the high bit first and covers the body alone, not the line that
  // states it. Each shift is done in int; storing it in 16 bits drops the bit carried out.
  // Reckoning it here, apart from XmodemCrc, lets a mistake in either one show as a CRC finding.
  uint16_t crc = 0;
  for (unsigned char c : body) {
    crc ^= static_cast<uint16_t>(c << 8);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
  }
  std::string text =
      ";A Friday, December 25, 2026 -- Day number 359 : " + std::to_string(crc) + "\r\n" + body;
  // The stated CRC stays that of the CR LF text although the CRs go now, so CheckFiles must count
  // a lone LF as CR LF to agree with it.
  if (line_end == "\n") {
    std::string lf;
    for (char c : text) {
      if (c != '\r') lf += c;
    }
    return lf;
  }
  // The DOS end-of-file byte comes after the CRC was reckoned and is not part of it.
  return text + "\x1A";
}

class FilesCheckTest : public ScratchDirTest {
 protected:
  void Write(std::string_view name, std::string_view bytes) { WriteWholeFile(dir_ / name, bytes); }
  // Puts each finding on one line as "file: text", a tab and the word, leaving out an empty file
  // or word: a node that is down gives "3:3/3", a tab and "down". The trouble flag does not show
  // here, so a test of it calls CheckFiles directly.
  std::vector<std::string> Check(const std::optional<fs::path>& nodelist = std::nullopt) {
    std::vector<std::string> lines;
    for (const Finding& f : CheckFiles(disk_, nodelist, {})) {
      lines.push_back((f.file.empty() ? "" : f.file + ": ") + f.text +
                      (f.word.empty() ? "" : "\t" + f.word));
    }
    return lines;
  }
};

// Each finding alone, from files that are otherwise as they should be; nothing changes.
TEST_F(FilesCheckTest, NamesEachFindingAndChangesNothing) {
  const std::string list = Record("1:1/1", "NNNN") + Record("2:2/2", "YYYY");
  const std::string route = RouteFor(list);
  // A line added after the last one first differs at this count plus one, which the case of the
  // route file edited at the end expects.
  const size_t route_lines = static_cast<size_t>(std::count(route.begin(), route.end(), '\n'));
  // `damage` runs once the three good files are in place; `findings` must match in number and
  // order.
  struct Case {
    std::string name;
    std::function<void()> damage;
    std::vector<std::string> findings;
  };
  const Case cases[] = {
      {"all well", [] {}, {}},
      {"short configuration",
       [this] { Write("TALWICK.CFG", "1:234/5\r\nThe Test Board\r\n"); },
       {"TALWICK.CFG: 2 lines, fewer than three"}},
      {"no configuration", [this] { fs::remove(dir_ / "TALWICK.CFG"); }, {"TALWICK.CFG: missing"}},
      {"part record",
       [&] {
         // The 5 bytes of "1:3/3" follow two whole records. The route file is still that of the
         // whole ones, so it does not count as stale.
         Write("NODE.DAT", list + "1:3/3");
         Write("ROUTE.FD", RouteFor(list));
       },
       {"NODE.DAT: part record of 5 bytes at the end"}},
      {"blank and same addresses",
       [this] {
         // Records 3 and 4 differ in letter case alone and still count as the same address; the
         // finding spells it as the later record does.
         std::string odd = Record("1:1/1", "NNNN") + Record("", "NNNN") + Record("1:A/b", "NNNN") +
                           Record("1:a/B", "NNNN");
         Write("NODE.DAT", odd);
         Write("ROUTE.FD", RouteFor(odd));
       },
       {"NODE.DAT: record 2: blank address", "NODE.DAT: records 3 and 4: same address 1:a/B"}},
      // What --list and --import would not carry over as it is, or the mailer would read
      // as a code.
      {"records that would not come back",
       [this] {
         // The records stand in the order of the findings below, one trouble each. Byte 0xFF is
         // the no-break space of code page 437. In the fifth record the literal is split after it
         // because the digit 1 would otherwise be read as part of the hex escape.
         std::string odd = Record("1:2/\x1b]0;x\x07", "NNNN") + Record(" 1:2/4", "NNNN") +
                           Record("#1:2/5", "NNNN") + Record("1:2/6\xFF", "NNNN") +
                           Record(
                               "\xFF"
                               "1:2/8",
                               "NNNN") +
                           Record("1:2/7", "N\rNN") + Record("1:2/9\x7f", "NNNN");
         Write("NODE.DAT", odd);
         Write("ROUTE.FD", RouteFor(odd));
       },
       {"NODE.DAT: record 1: address holds a control character",
        "NODE.DAT: record 2: address begins with a blank, which --import drops",
        "NODE.DAT: record 3: address begins with #, which --import reads as a comment",
        "NODE.DAT: record 4: address begins or ends with a blank other than the space",
        "NODE.DAT: record 5: address begins or ends with a blank other than the space",
        "NODE.DAT: record 6: flags hold a control character",
        "NODE.DAT: record 7: address holds a control character"}},
      {"records past the limit",
       [this] {
         std::string many;
         // Makes 32,769 records numbered 0 to 32768, two past the limit. Their addresses all
         // differ, so no finding of a same address joins in.
         for (int i = 0; i < kMaxNodes + 2; ++i) many += Record(std::to_string(i), "NNNN");
         Write("NODE.DAT", many);
         Write("ROUTE.FD", RouteFor(many));
       },
       {"NODE.DAT: 2 records past the 32,767 the list holds"}},
      {"no route file", [this] { fs::remove(dir_ / "ROUTE.FD"); }, {"ROUTE.FD: missing"}},
      {"stale route file",
       [this] { Write("NODE.DAT", Record("1:1/1", "NNNN")); },
       {"ROUTE.FD: differs from line 13 on what --make would write now (stale, or edited by "
        "hand)"}},
      {"route file edited at the end",
       [&] { Write("ROUTE.FD", route + ";mine\r\n"); },
       {"ROUTE.FD: differs from line " + std::to_string(route_lines + 1) +
        " on what --make would write now (stale, or edited by hand)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three files are written again for each case, which undoes what the case before it
    // removed or changed.
    Write("TALWICK.CFG", kConfig);
    Write("NODE.DAT", list);
    Write("ROUTE.FD", RouteFor(list));
    c.damage();
    // Listed after the damage, since a case may itself remove a file; what is compared below is
    // the directory before and after the check alone.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().string());
    std::string before_list = fs::exists(dir_ / "NODE.DAT") ? ReadWholeFile(dir_ / "NODE.DAT") : "";
    EXPECT_EQ(Check(), c.findings);
    size_t after = static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
    EXPECT_EQ(after, names.size());
    EXPECT_EQ(ReadWholeFile(dir_ / "NODE.DAT"), before_list);
  }
}

// Each node against the nodelist: a point by its node, net/node in the system's zone.
TEST_F(FilesCheckTest, HoldsTheNodesAgainstTheNodelist) {
  // Three of these ten get no finding: 1:234/5 is a plain entry, 2:3/0 the Host of net 3 and 2:2/0
  // the Region itself. The point 1:234/6.7@fido is looked up as 1:234/6, and 234/8 as 1:234/8, by
  // the zone of the system's own address.
  std::string list = Record("1:234/5", "NNNN") + Record("1:234/6.7@fido", "NNNN") +
                     Record("234/8", "NNNN") + Record("2:3/4", "NNNN") + Record("2:3/0", "NNNN") +
                     Record("1:1/1", "NNNN") + Record("1:234", "NNNN") + Record("3:3/3", "NNNN") +
                     Record("1:999/1", "NNNN") + Record("2:2/0", "NNNN");
  Write("TALWICK.CFG", kConfig);
  Write("NODE.DAT", list);
  Write("ROUTE.FD", RouteFor(list));
  // A Zone line also opens the net of its own number: "Down,3" right after "Zone,3" is 3:3/3,
  // without any Host line.
  const std::string entries =
      "Zone,1,Zone_one,Place,Sysop,1-1,9600,CM\n"
      "Host,234,Net_234,P,S,1,9600,\n"
      ",5,Fine,P,S,1,9600,\n"
      "Down,6,Gone,P,S,1,9600,\n"
      "Hold,8,Away,P,S,1,9600,\n"
      ";S a comment\n"
      "Zone,2,Zone_two,P,S,1,9600,\n"
      "Region,2,Region_two,P,S,1,9600,\n"
      "Host,3,Net_3,P,S,1,9600,\n"
      "Pvt,4,Hidden,P,S,-Unpublished-,9600,\n"
      "Hub,1,Hub,P,S,1,9600,\n"
      "Zone,3,Zone_three,P,S,1,9600,\n"
      "Down,3,Gone,P,S,1,9600,";
  const std::vector<std::string> nodes = {
      "1:234/6.7@fido\tdown", "234/8\thold", "2:3/4\tprivate",  "1:1/1\tunknown",
      "1:234\tmalformed",     "3:3/3\tdown", "1:999/1\tunknown"};
  for (std::string_view line_end : {"\r\n", "\n"}) {
    Write("NODELIST.359", Nodelist(entries, line_end));
    EXPECT_EQ(Check(dir_ / "NODELIST.359"), nodes) << (line_end.size() == 1 ? "LF" : "CR LF");
  }
  std::string wrong = Nodelist(entries);
  // Turns "Fine" into "Fime": the length and the entries' numbers stay, only the CRC no longer
  // fits. The nodes are still judged, after the CRC finding.
  wrong[wrong.find("Fine") + 2] = 'm';
  Write("NODELIST.359", wrong);
  std::vector<std::string> findings = Check(dir_ / "NODELIST.359");
  ASSERT_EQ(findings.size(), nodes.size() + 1);
  EXPECT_TRUE(findings[0].starts_with((dir_ / "NODELIST.359").string() + ": CRC ")) << findings[0];
  // Trouble, not a finding: --check tells it apart.
  std::vector<Finding> unread = CheckFiles(disk_, dir_ / "NO.SUCH", {});
  // Stops the test here unless there is exactly one finding, so that the index below is in range.
  ASSERT_EQ(unread.size(), 1u);
  EXPECT_TRUE(unread[0].trouble);
  std::vector<std::string> missing = Check(dir_ / "NO.SUCH");
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0],
            (dir_ / "NO.SUCH").string() + ": cannot be read: No such file or directory");
  // The scratch directory itself stands in for a nodelist: it exists, but cannot be read as a
  // file.
  std::vector<std::string> directory = Check(dir_);
  ASSERT_EQ(directory.size(), 1u);
  EXPECT_EQ(directory[0], dir_.string() + ": cannot be read: not a regular file");
}

// A nodelist's numbers are 0 to 32767: an entry past that is no node but a finding with its
// line number, and the nodes after a net of such a number are in no net.
TEST_F(FilesCheckTest, ANodelistNumberPast32767IsAMalformedEntry) {
  // The third and fourth addresses are what 99999 and 70000 would become if cut to 16 bits: 99999
  // - 65536 = 34463 and 70000 - 65536 = 4464. Both must come out unknown, which shows that such
  // numbers are not wrapped.
  std::string list = Record("6:650/1", "NNNN") + Record("6:651/0", "NNNN") +
                     Record("6:651/34463", "NNNN") + Record("6:4464/1", "NNNN") +
                     Record("6:651/2", "NNNN");
  Write("TALWICK.CFG", "6:650/100\r\nThe Test Board\r\nSam Sysop\r\n");
  Write("NODE.DAT", list);
  Write("ROUTE.FD", RouteText("6:650/100", "The Test Board", [&] {
          std::vector<NodeRecord> nodes;
          for (size_t at = 0; at < list.size(); at += kNodeRecordSize) {
            nodes.push_back(RecordFromBytes(list.substr(at, kNodeRecordSize)));
          }
          return nodes;
        }()));
  Write("NODELIST.001", Nodelist("Zone,6,Asia,Place,Sysop,1-1,9600,CM\n"
                                 "Host,650,Net_650,P,S,1,9600,\n"
                                 ",1,Fine,P,S,1,9600,\n"
                                 "Down,65536,Gone,P,S,1,9600,\n"
                                 "Host,651,Net_651,P,S,1,9600,\n"
                                 ",2,Fine,P,S,1,9600,\n"
                                 "Pvt,99999,Hidden,P,S,-Unpublished-,9600,\n"
                                 "Host,70000,Net_far,P,S,1,9600,\n"
                                 ",1,In_no_net,P,S,1,9600,\n"
                                 "Hub,123456789012,Hub,P,S,1,9600,"));
  const std::string file = (dir_ / "NODELIST.001").string() + ": ";
  EXPECT_EQ(Check(dir_ / "NODELIST.001"),
            (std::vector<std::string>{file + "line 5: malformed: a Down entry numbered past 32767",
                                      file + "line 8: malformed: a Pvt entry numbered past 32767",
                                      file + "line 9: malformed: a Host entry numbered past 32767",
                                      file + "line 11: malformed: a Hub entry numbered past 32767",
                                      "6:651/34463\tunknown", "6:4464/1\tunknown"}));
}

// An own address of no zone is one finding of TALWICK.CFG; a node of no zone is then
// looked for among the entries before the first Zone line, a segment of one net.
TEST_F(FilesCheckTest, AnOwnAddressWithoutAZoneIsOneFinding) {
  std::string list = Record("650/1", "NNNN") + Record("650/2", "NNNN") + Record("1:1/1", "NNNN");
  Write("TALWICK.CFG", "650/100\r\nThe Test Board\r\nSam Sysop\r\n");
  Write("NODE.DAT", list);
  std::string route;
  // The records are cut out at bytes 0, 20 and 40, a record being 20 bytes long.
  WriteRouteText(
      "650/100", "The Test Board",
      std::vector{RecordFromBytes(list.substr(0, 20)), RecordFromBytes(list.substr(20, 20)),
                  RecordFromBytes(list.substr(40, 20))},
      [&](std::string_view piece) { route += piece; });
  Write("ROUTE.FD", route);
  // With no Zone line, net 650 holds 650/1 alone: 650/2 is not in it, and 1:1/1 names a zone the
  // segment does not have.
  Write("SEGMENT", Nodelist("Host,650,Net_650,P,S,1,9600,\n,1,Fine,P,S,1,9600,"));
  EXPECT_EQ(Check(dir_ / "SEGMENT"),
            (std::vector<std::string>{
                "TALWICK.CFG: the system's address 650/100 has no zone: nodes without one are "
                "looked for in no zone",
                "650/2\tunknown", "1:1/1\tunknown"}));
}

TEST(XmodemCrcTest, IsTheCrcOfTheStandardCheck) {
  XmodemCrc crc;
  // The check text "123456789" is added in two parts, so the CRC must carry over from one Add to
  // the next; 0x31C3 is the published check value of CRC-16/XMODEM.
  crc.Add("1234");
  crc.Add("56789");
  EXPECT_EQ(crc.value(), 0x31C3);
}

}  // namespace
}  // namespace talwick
