// Hostile input: damaged and odd files, and keys no sysop means to type. The program
// reads what it can as the rules say, keeps bytes as they are, and never hangs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fault_support.h"

namespace talwick::testing {
namespace {

// How often `needle` stands in `text`.
size_t Occurrences(std::string_view text, std::string_view needle) {
  size_t count = 0;
  // The search resumes one character on, not past the match, since needles such as "\nX\r\n" share
  // a line feed when two equal lines are adjacent; skipping the whole needle would miss the
  // second. Such a needle cannot match the first line of a text.
  for (size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

// GoogleTest builds a new fixture for each test, so tests share no files. Loops inside one test do
// share dir_, and must remove or overwrite what an earlier pass left.
class HostileInputTest : public ::testing::Test {
 protected:
  std::filesystem::path File(std::string_view name) const { return dir_.path() / name; }

  // Runs the set-up dialog with `keys` typed all at once and quits at the menu; gives
  // the configuration it wrote.
  // The keys go once the program has its terminal in raw mode: typed earlier, the
  // terminal's own line rules would have turned each CR into a LF already.
  std::string RunSetUp(std::string_view keys) {
    std::unique_ptr<PtySession> s = StartIn(dir_.path(), {"INSTALL"});
    EXPECT_TRUE(s->WaitUntil([&] { return !(s->Modes().c_lflag & ICANON); }));
    s->Type(keys);
    ExitResult result = s->WaitExit();
    EXPECT_EQ(result.code, 0) << result.Describe() << "\n" << s->ScreenText();
    // Read only after the exit, when the program can no longer be writing the file.
    return ReadFile(File("TALWICK.CFG"));
  }

  ScratchDir dir_;
};

TEST_F(HostileInputTest, ANodeListOfOddLengthCountsItsRecordsRounded) {
  const std::string nodes = NumberedNodes(5);
  struct Case {
    size_t length;
    int records;  // the length over 20, a half rounding to even
  };
  // By the 20 bytes of a record: 10 is 0.5 and gives 0, 30 is 1.5 and gives 2, 50 is 2.5 and gives
  // 2, 90 is 4.5 and gives 4, while 99 is 4.95 and simply rounds up to 5.
  for (Case c : {Case{10, 0}, Case{30, 2}, Case{50, 2}, Case{70, 4}, Case{90, 4}, Case{99, 5}}) {
    SCOPED_TRACE(std::to_string(c.length) + " bytes");
    ScratchDir odd, whole;
    for (const ScratchDir* dir : {&odd, &whole}) WriteFile(dir->path() / "TALWICK.CFG", kConfig);
    std::string damaged = nodes.substr(0, c.length);
    WriteFile(odd.path() / "NODE.DAT", damaged);
    // The list it stands for: whole records, the missing bytes of the last one blanks.
    std::string meant = damaged.substr(0, std::min<size_t>(c.length, c.records * 20));
    // With 30 bytes and 2 records this adds ten blanks to reach 40; with 50 bytes and 2 records
    // the text was already cut to 40 and stays as it is.
    meant.resize(static_cast<size_t>(c.records) * 20, ' ');
    WriteFile(whole.path() / "NODE.DAT", meant);

    std::string route = MakeRouteFileIn(odd.path());
    // The line feed in the needle keeps "unhold " lines out of the count.
    EXPECT_EQ(Occurrences(route, "\nhold "), 4u * c.records);  // one line in each of A-D
    EXPECT_TRUE(route == MakeRouteFileIn(whole.path()))
        << "not the route file of the whole records";
    EXPECT_EQ(ReadFile(odd.path() / "NODE.DAT"), damaged) << "the Make changed the list";
  }
}

TEST_F(HostileInputTest, EveryByteValueInAddressesAndFlagsIsKept) {
  // 64 records: the addresses hold every byte value but the control codes, which no route
  // file carries (and end in a letter, so that each is its own), the flags hold each byte
  // value once.
  std::string characters;
  for (int byte = 32; byte < 256; ++byte) {
    // This leaves 223 values: 32 to 255 without 127.
    if (byte != 127) characters += static_cast<char>(byte);
  }
  std::string nodes;
  for (int i = 0; i < 64; ++i) {
    // The window moves on 15 characters per record and wraps: record 14 (from 0) starts at 210 and
    // takes character 0 again at j = 13. The 960 characters used go through the table more than
    // four times.
    for (int j = 0; j < 15; ++j) nodes += characters[(i * 15 + j) % characters.size()];
    nodes += static_cast<char>('A' + i % 26);
    // Record i holds the values 4i to 4i + 3, so the last one, 63, holds 252 to 255.
    for (int j = 0; j < 4; ++j) nodes += static_cast<char>(i * 4 + j);
  }
  WriteFile(File("TALWICK.CFG"), kConfig);
  WriteFile(File("NODE.DAT"), nodes);
  std::string route = MakeRouteFileIn(dir_.path());
  EXPECT_EQ(ReadFile(File("NODE.DAT")), nodes);
  for (int i = 0; i < 64; ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    std::string address = nodes.substr(i * 20, 16);  // no address here ends in a blank
    EXPECT_EQ(Occurrences(route, "\nSend-to " + address + "\r\n"), 5u);  // @ and A-D
    for (const char* word :
         {"hold ", "Forward-to ", "Route-to ", "Files-to ", "Files-for ", "Route-Files "}) {
      EXPECT_EQ(Occurrences(route, "\n" + std::string(word) + address + "\r\n"), 4u) << word;
    }
    size_t released = 0;
    for (int j = 0; j < 4; ++j) {
      char flag = nodes[i * 20 + 16 + j];
      // Only N in either case releases a node; any other byte leaves its unhold line commented
      // out, so the two counts below add up to 4. Here N (78) falls in record 19 and n (110) in
      // record 27, both counted from 0; the other records release nothing.
      released += flag == 'N' || flag == 'n';
    }
    EXPECT_EQ(Occurrences(route, "\nunhold " + address + "\r\n"), released);
    EXPECT_EQ(Occurrences(route, "\n;unhold " + address + "\r\n"), 4 - released);
  }
}

TEST_F(HostileInputTest, ConfigurationLinesEndInAnyWay) {
  const std::string long_line = [] {
    std::string line;
    for (int i = 0; i < 100000; ++i) line += static_cast<char>('A' + i % 26);
    return line;
  }();
  struct Case {
    const char* what;
    std::string config;
    std::string address, bbs;
  };
  const Case cases[] = {
      {"LF only", "1:2/3\nThe Board\nSam\n", "1:2/3", "The Board"},
      {"CR only", "1:2/3\rThe Board\rSam\r", "1:2/3", "The Board"},
      {"no line end at the end", "1:2/3\r\nThe Board", "1:2/3", "The Board"},
      {"a first line of 100,000 characters", long_line + "\r\nThe Board\r\nSam\r\n", long_line,
       "The Board"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteFile(dir.path() / "TALWICK.CFG", c.config);
    std::string route = MakeRouteFileIn(dir.path());
    std::vector<std::string> lines = ReadLines(dir.path() / "ROUTE.FD");
    // A fatal check, because lines[1] and lines[2] are indexed below.
    ASSERT_GT(lines.size(), 3u);
    // Compared inside EXPECT_TRUE with a cut message, so that a failure does not print the 100,000
    // character address.
    EXPECT_TRUE(lines[1] == ";-------------------------=ROUTE.FD for " + c.address +
                                "=-------------------------")
        << lines[1].substr(0, 100);
    EXPECT_EQ(lines[2],
              ";-----------------------------=" + c.bbs + "=----------------------------");
    // The line ends must stay as they were found, not be rewritten as CR LF.
    EXPECT_EQ(ReadFile(dir.path() / "TALWICK.CFG"), c.config);
  }
}

TEST_F(HostileInputTest, ARouteFileThatIsADirectoryEndsInTheTrapWithNothingLost) {
  WriteFile(File("TALWICK.CFG"), kConfig);
  WriteFile(File("NODE.DAT"), NumberedNodes(3));
  std::filesystem::create_directory(File("ROUTE.FD"));
  // A file inside shows whether the directory was emptied or replaced on the way to the trap.
  WriteFile(File("ROUTE.FD") / "keep.me", "mine\r\n");
  FileSnapshot before = TakeSnapshot(dir_.path());
  std::unique_ptr<PtySession> s = StartIn(dir_.path());
  s->Type("M\rY\r");
  ASSERT_TRUE(WaitForTrap(*s)) << s->ScreenText();
  ASSERT_NO_FATAL_FAILURE(ExpectEndsOnSpace(*s));
  FileSnapshot after = TakeSnapshot(dir_.path());
  EXPECT_TRUE(IsOneLogEntry(after["error.txt"]));
  // The log is the one difference allowed; it is checked first, then taken out so that the rest
  // can be compared whole.
  after.erase("error.txt");
  EXPECT_TRUE(SameFiles(before, after));
  EXPECT_EQ(ReadFile(File("ROUTE.FD") / "keep.me"), "mine\r\n");
}

TEST_F(HostileInputTest, ARouteFileThatIsALinkHasItsTargetReplacedAndTheLinkKept) {
  ScratchDir reference;
  for (const ScratchDir* dir : {&dir_, &reference}) {
    WriteFile(dir->path() / "TALWICK.CFG", kConfig);
    WriteFile(dir->path() / "NODE.DAT", NumberedNodes(3));
  }
  // The same input with no link in the way gives the text the link's target must end up with.
  const std::string new_route = MakeRouteFileIn(reference.path());
  std::filesystem::create_directory(File("routes"));
  for (bool target_exists : {true, false}) {
    SCOPED_TRACE(target_exists ? "a link to a file" : "a link to nothing yet");
    // This removes the link itself and never its target, so the target needs its own removal. On
    // the first pass neither exists, which remove accepts.
    std::filesystem::remove(File("ROUTE.FD"));
    std::filesystem::remove(File("routes") / "current.fd");
    if (target_exists) WriteFile(File("routes") / "current.fd", "; the old one\r\n");
    // A relative target is resolved from the link's own directory, not from where the test runs.
    std::filesystem::create_symlink("routes/current.fd", File("ROUTE.FD"));
    MakeRouteFileIn(dir_.path());
    ASSERT_TRUE(std::filesystem::is_symlink(File("ROUTE.FD"))) << "the link was replaced";
    EXPECT_EQ(std::filesystem::read_symlink(File("ROUTE.FD")), "routes/current.fd");
    EXPECT_TRUE(ReadFile(File("routes") / "current.fd") == new_route);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(File("routes")),
                            std::filesystem::directory_iterator()),
              1)
        << "a temporary file was left beside the target";
  }
}

// The configuration the set-up dialog writes for these answers, quitting at the node.
std::string SetUpKeys(std::string_view bbs) {
  // The first q answers the node's address, the second the menu. The address and sysop here must
  // match those in ConfigWith.
  return "1:2/3\r" + std::string(bbs) + "\rSam\rY\rq\rq\r";
}
std::string ConfigWith(std::string_view bbs) {
  return "1:2/3\r\n" + std::string(bbs) + "\r\nSam\r\n";
}

TEST_F(HostileInputTest, ALongAnswerKeepsItsFirst255Characters) {
  std::string typed;
  for (int i = 0; i < 300; ++i) typed += static_cast<char>('a' + i % 26);
  // The last character kept has index 254, a u (254 % 26 = 20). The other 45 must not spill into
  // the sysop's prompt, where Sam is still expected.
  EXPECT_EQ(RunSetUp(SetUpKeys(typed)), ConfigWith(typed.substr(0, 255)));
}

TEST_F(HostileInputTest, KeysThatAreNoCharactersOfTheAnswerAreLeftOut) {
  struct Case {
    const char* what;
    std::string typed, kept;
  };
  // The literals are split because a hex escape would swallow a following B, C, D or E as another
  // digit. A broken sequence loses its own bytes but not the character after it, such as the "(",
  // and the final letter of a cursor key's sequence must not land in the answer.
  const Case cases[] = {
      {"invalid UTF-8",
       "A\xff"
       "B\xc3(C\xe2\x82"
       "D\xc0\xaf"
       "E",
       "AB(CDE"},
      {"characters without a CP437 form", "Caf\xc3\xa9 \xe2\x82\xac\xe6\xbc\xa2!", "Caf\x82 !"},
      {"cursor and function keys", "A\x1b[AB\x1b[DC\x1bOPD\x1b[15~E\x1b[1;5CF", "ABCDEF"},
      {"control keys",
       "A\x01"
       "B\x07"
       "C\x0f"
       "D",
       "ABCD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunSetUp(SetUpKeys(c.typed)), ConfigWith(c.kept));
  }
}

TEST_F(HostileInputTest, APasteOfManyLinesGivesEachPromptItsLine) {
  // An empty entry is a bare line end and stores a blank flag, hence "n N " for the second node.
  // CR LF must therefore count as one line end, or its LF would answer the next prompt.
  const std::vector<std::string> lines = {
      "1:2/3", "The Board", "Sam Sysop", "Y",                 // the configuration
      "1:9/1", "y",         "n",         "y", "n", "Y", "Y",  // a node, and another
      "1:9/2", "n",         "",          "N", "",  "Y", "N",  // the last node
      "Q"};                                                   // the menu
  for (std::string_view line_end : {"\r", "\r\n", "\n"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(line_end)));
    // Each pass must build the list from nothing, or the nodes of the pass before would still be
    // in it.
    std::filesystem::remove(File("NODE.DAT"));
    std::string paste;
    for (const std::string& line : lines) paste += line + std::string(line_end);
    EXPECT_EQ(RunSetUp(paste), "1:2/3\r\nThe Board\r\nSam Sysop\r\n");
    EXPECT_EQ(ReadFile(File("NODE.DAT")), NodeBytes("1:9/1", "ynyn") + NodeBytes("1:9/2", "n N "));
  }
}

TEST_F(HostileInputTest, KeysTypedDuringAPauseOrABusyMakeReachTheNextPrompt) {
  WriteFile(File("TALWICK.CFG"), kConfig);
  // A list this long keeps the make busy long enough for keys to arrive during it.
  WriteFile(File("NODE.DAT"), NumberedNodes(32767));
  {
    SCOPED_TRACE("typed during the pause after the make");
    std::unique_ptr<PtySession> s = StartIn(dir_.path());
    s->Type("M\rY\r");
    ASSERT_TRUE(s->WaitForText(15, 25, "Done!.....", milliseconds(60000))) << s->ScreenText();
    s->Type("Q\r");
    EXPECT_EQ(s->WaitExit().code, 0) << s->ScreenText();
  }
  {
    SCOPED_TRACE("typed while the route file is being made");
    std::unique_ptr<PtySession> s = StartIn(dir_.path());
    s->Type("M\rY\r");
    ASSERT_TRUE(s->WaitForText(14, 25, "Processing The Info.....")) << s->ScreenText();
    s->Type("Q\r");
    EXPECT_EQ(s->WaitExit(milliseconds(60000)).code, 0) << s->ScreenText();
  }
  {
    SCOPED_TRACE("typed before the menu is drawn");
    std::unique_ptr<PtySession> s = StartIn(dir_.path());
    // Nothing waits for raw mode here, so the terminal may already have turned some CRs into LFs;
    // either must end an answer.
    s->Type("E\r1:1/7\rn\rn\rn\rn\rY\rN\rM\rY\rQ\r");  // an edit, the make after it, quit
    EXPECT_EQ(s->WaitExit(milliseconds(60000)).code, 0) << s->ScreenText();
    // Node 1:1/7 is the seventh record, at byte 6 * 20 = 120, and the edit rewrites it in place.
    EXPECT_EQ(ReadFile(File("NODE.DAT")).substr(6 * 20, 20), NodeBytes("1:1/7", "nnnn"));
  }
}

}  // namespace
}  // namespace talwick::testing
