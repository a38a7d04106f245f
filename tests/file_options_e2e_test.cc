// --import, --recover and --check against the real binary, run as a script runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_run.h"
#include "e2e_support.h"
#include "fault_support.h"

namespace talwick::testing {
namespace {

// Code page 437 bytes (0x81 is u with diaeresis, 0xB0 a light shade) and flags Y and N.
const std::string kNodes = NodeBytes("1:234/5", "YYNN") + NodeBytes("2:3/4\x81", "NNYN") +
                           NodeBytes("1:234/5678.12345", "YNYN") + NodeBytes("\xB0zz", "NNNN");

class FileOptionsTest : public ::testing::Test {
 protected:
  fs::path File(std::string_view name) const { return dir_.path() / name; }
  CommandRun Run(const std::vector<std::string>& args) { return RunTalwick(dir_.path(), args); }
  CommandRun RunWithInput(const std::vector<std::string>& args, std::string_view input) {
    WriteFile(input_.path() / "input", input);
    RunAs who;
    who.input = input_.path() / "input";
    return RunTalwickAs(who, dir_.path(), args);
  }
  void SetUpFiles() {
    WriteFile(File("TALWICK.CFG"), kConfig);
    WriteFile(File("NODE.DAT"), kNodes);
    // Makes the route file from the same list, so a later --check finds the two in step and a
    // snapshot holds all three files.
    ASSERT_EQ(Run({"--make"}).status, 0);
  }

  ScratchDir dir_, input_;
};

// One wrong line and nothing changes; each wrong line is named with its number.
TEST_F(FileOptionsTest, ImportIsAllOrNothing) {
  SetUpFiles();
  FileSnapshot before = TakeSnapshot(dir_.path());
  struct Case {
    std::string line, reason;
  };
  const Case cases[] = {
      {"1:1/1 NNNN", "no tab between the address and the flags"},
      {"1:1/1\tNNN", "FLAGS must be four characters, one for each of schedules A to D, not 3: NNN"},
      {"1:1/1\tNNNNN",
       "FLAGS must be four characters, one for each of schedules A to D, not 5: NNNNN"},
      {"1:1/1\tN\tNN", "FLAGS holds a control character: N\tNN"},
      {"1:1/1\tY\x01NN", "FLAGS holds a control character: Y\\x01NN"},
      // N, the note and the ring of the PC's glyphs for CR and LF, N
      {"1:1/1\tN\xE2\x99\xAA\xE2\x97\x99N",
       "FLAGS holds a control character: N\xE2\x99\xAA\xE2\x97\x99N"},
      {"1:1/1\xE2\x82\xAC\tNNNN", "ADDRESS has a character code page 437 lacks: 1:1/1\xE2\x82\xAC"},
      {"1:1/1\xFF\tNNNN", "ADDRESS is not valid UTF-8, the locale's character set"},
      {"1:2/3\xC2\xA0\tNNNN",
       "ADDRESS begins or ends with a blank other than the space: 1:2/3\xC2\xA0"},
      {"#1:2/3\tNNNN", ""},  // a comment: the file has no wrong line but this one below
      {"9:9/9\tnnnn", "same address as line 3, letter case aside"},
      {std::string(300, 'x') + "\tNNNN", "longer than 256 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    WriteFile(input_.path() / "nodes.txt",
              "# new nodes\n  \n9:9/9\tNNNN\n" + c.line + "\n" + (c.reason.empty() ? "x\n" : ""));
    CommandRun run = Run({"--import", (input_.path() / "nodes.txt").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    const std::string named = (input_.path() / "nodes.txt").string();
    EXPECT_EQ(run.err, c.reason.empty() ? named + ":5: no tab between the address and the flags\n"
                                        : named + ":4: " + c.reason + "\n");
    EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
  }
  // Every wrong line is named, from standard input as "-".
  CommandRun run = RunWithInput({"--import", "-"}, "x\n9:9/9\tNNNN\ny\tN\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "-:1: no tab between the address and the flags\n"
            "-:3: FLAGS must be four characters, one for each of schedules A to D, not 1: N\n");
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
}

// An input no list can be is refused at once, naming its size, an endless one included;
// of many wrong lines the first 100 are named.
TEST_F(FileOptionsTest, AnImportInputIsBounded) {
  SetUpFiles();
  FileSnapshot before = TakeSnapshot(dir_.path());
  const fs::path big = input_.path() / "big.txt";
  WriteFile(big, "");
  fs::resize_file(big, (64 << 20) + 1);  // sparse: no disk taken
  CommandRun run = Run({"--import", big.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "talwick: " + big.string() +
                         ": 67108865 bytes, past the 64 MiB an import reads: nothing imported\n");
  const std::string talwick =
      std::string("\"") + TALWICK_BINARY + "\" -C \"" + dir_.path().string() + "\" --import -";
  struct Endless {
    std::string stream, err;
  };
  const Endless endless[] = {
      {"yes '9:9/9\tnnnn'",
       "talwick: standard input: more than 1,000,000 lines: nothing imported\n"},
      {"yes x | tr -d '\\n'",
       "talwick: standard input: more than 67108864 bytes, past the 64 MiB an import reads: "
       "nothing imported\n"},
  };
  for (const Endless& e : endless) {
    SCOPED_TRACE(e.stream);
    run = RunCommand(dir_.path(), {"bash", "-c", e.stream + " | " + talwick}, {"LANG=C.UTF-8"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, e.err);
  }
  std::string wrong;
  for (int i = 0; i < 150; ++i) wrong += "x\n";
  run = RunWithInput({"--import", "-"}, wrong);
  EXPECT_EQ(run.status, 1);
  std::string named;
  for (int i = 1; i <= 100; ++i) {
    named += "-:" + std::to_string(i) + ": no tab between the address and the flags\n";
  }
  EXPECT_EQ(run.err, named + "and 50 more\n");
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
}

// What --list prints, imported elsewhere, gives the same NODE.DAT; imported into its own
// directory, it changes no byte there.
TEST_F(FileOptionsTest, ImportTakesWhatListPrints) {
  SetUpFiles();
  CommandRun list = Run({"--list"});
  ASSERT_EQ(list.status, 0);
  FileSnapshot before = TakeSnapshot(dir_.path());
  CommandRun run = RunWithInput({"--import", "-"}, list.out);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));

  ScratchDir other;
  WriteFile(other.path() / "TALWICK.CFG", kConfig);
  run = RunWithInput({"-C", other.path().string(), "--import", "-"}, list.out);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(other.path())));  // no route file to back up

  // A change there: one backup of the old route file, and the new one --make writes.
  std::string old_route = ReadFile(other.path() / "ROUTE.FD");
  run =
      RunWithInput({"-C", other.path().string(), "--import", "-"}, "1:234/5\tNNNN\n7:7/7\tYYYY\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(other.path() / "NODE.DAT"),
            NodeBytes("1:234/5", "NNNN") + kNodes.substr(20) + NodeBytes("7:7/7", "YYYY"));
  // The backup keeps the old route file's lines without their trailing blanks.
  for (size_t at; (at = old_route.find(" \r\n")) != std::string::npos;) old_route.erase(at, 1);
  EXPECT_EQ(ReadFile(other.path() / BackupNameToday()), old_route);
  std::string route = ReadFile(other.path() / "ROUTE.FD");
  ASSERT_EQ(Run({"-C", other.path().string(), "--make"}).status, 0);
  EXPECT_EQ(ReadFile(other.path() / "ROUTE.FD"), route);
}

TEST_F(FileOptionsTest, RecoverRebuildsTheListOrRefuses) {
  SetUpFiles();
  // Moved rather than copied, so that what is recovered from lies outside the directory under
  // test.
  fs::rename(File("ROUTE.FD"), input_.path() / "ROUTE.FD");
  // NODE.DAT is there: refused, nothing written.
  FileSnapshot before = TakeSnapshot(dir_.path());
  CommandRun run = Run({"--recover", (input_.path() / "ROUTE.FD").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "talwick: " + File("NODE.DAT").string() +
                         ": is there already; move it away first, then recover\n");
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));

  fs::remove(File("NODE.DAT"));
  run = Run({"--recover", File("TALWICK.CFG").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "talwick: " + File("TALWICK.CFG").string() +
                         ":1: not a route file talwick wrote: this line does not fit\n");
  // A list left half made here would have the next run refused.
  EXPECT_FALSE(fs::exists(File("NODE.DAT")));

  run = Run({"--recover", (input_.path() / "ROUTE.FD").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(ReadFile(File("NODE.DAT")), kNodes);
}

// A nodelist of these entries, with CR LF line ends and the CRC its first line states.
std::string Nodelist(const std::vector<std::string>& entries) {
  std::string body;
  for (const std::string& entry : entries) body += entry + "\r\n";
  // The sum covers the entries only, not the first line, which holds it, nor the closing 0x1A. It
  // starts at 0 and takes each byte high bit first with the polynomial 0x1021.
  uint16_t crc = 0;
  for (unsigned char c : body) {
    crc ^= static_cast<uint16_t>(c << 8);
    // The 16-bit type drops what moves past the top: 0x8000 shifts to 0x10000, becomes 0x11021 and
    // is stored as 0x1021.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
  }
  return ";A Test list : " + std::to_string(crc) + "\r\n" + body + "\x1A";
}

TEST_F(FileOptionsTest, CheckPrintsTheFindingsAndTheirStatus) {
  SetUpFiles();
  FileSnapshot before = TakeSnapshot(dir_.path());
  CommandRun run = Run({"--check"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");

  // A Zone or Host line applies to the lines after it, so Down,5 is 1:234/5. Net 234 lists no
  // 5678, which makes the third address unknown.
  WriteFile(input_.path() / "NODELIST.359",
            Nodelist({"Zone,1,Z,P,S,1,9600,", "Host,234,N,P,S,1,9600,", "Down,5,D,P,S,1,9600,",
                      "Zone,2,Z,P,S,1,9600,", "Host,3,N,P,S,1,9600,"}));
  run = Run({"--check", "--nodelist", (input_.path() / "NODELIST.359").string()});
  EXPECT_EQ(run.status, 1);
  // Findings follow the order of NODE.DAT, with 0x81 and 0xB0 turned into UTF-8.
  EXPECT_EQ(run.out,
            "1:234/5\tdown\n2:3/4\xC3\xBC\tmalformed\n1:234/5678.12345\tunknown\n"
            "\xE2\x96\x91zz\tmalformed\n");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));

  WriteFile(File("ROUTE.FD"), "edited\r\n");
  run = Run({"--check"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "ROUTE.FD: differs from line 1 on what --make would write now (stale, or edited by "
            "hand)\n");

  // Wrong usage has status 2, apart from the 1 of findings and failures. The first list names its
  // type because braces alone give the compiler nothing to deduce it from.
  for (std::vector<std::string> args : {std::vector<std::string>{"--check", "--nodelist"},
                                        {"--check", "x"},
                                        {"--import"},
                                        {"--recover", "a", "b"}}) {
    SCOPED_TRACE(args.back());
    run = Run(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.ends_with("\nTry 'talwick --help' for more information.\n")) << run.err;
  }
}

// --check as diff and cmp: 0 clean, 1 findings, 2 trouble, every error on standard error.
// A file named after -C is DIR's, as git -C reads it.
TEST_F(FileOptionsTest, CheckTellsTroubleFromFindingsAndReadsNamesInTheDirectory) {
  SetUpFiles();
  WriteFile(File("NODELIST.359"), Nodelist({"Zone,1,Z,P,S,1,9600,", "Host,234,N,P,S,1,9600,"}));
  WriteFile(input_.path() / "nodes.txt", "8:8/8\tNNNN\n");
  const std::string dir = dir_.path().string();
  // Run from another directory, which has files of those names too.
  WriteFile(input_.path() / "NODELIST.359", "not a nodelist\n");
  auto from_input = [&](const std::vector<std::string>& args) {
    return RunTalwick(input_.path(), args);
  };
  CommandRun run = from_input({"-C", dir, "--check", "--nodelist", "NODELIST.359"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "1:234/5\tunknown\n2:3/4\xC3\xBC\tmalformed\n1:234/5678.12345\tunknown\n"
            "\xE2\x96\x91zz\tmalformed\n");
  run = from_input({"-C", dir, "--check", "--nodelist", "NO.SUCH"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "talwick: " + dir + "/NO.SUCH: cannot be read: No such file or directory\n");
  // Before -C, a name is the current directory's.
  run = from_input({"--import", "nodes.txt", "-C", dir});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(from_input({"-C", dir, "--import", "nodes.txt"}).status, 1);  // none in DIR
  run = from_input({"-C", dir, "--check"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  fs::remove(File("TALWICK.CFG"));
  run = from_input({"-C", dir, "--check"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "TALWICK.CFG: missing\n");
}

}  // namespace
}  // namespace talwick::testing
