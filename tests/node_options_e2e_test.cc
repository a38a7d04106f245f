// --add, --drop and --edit against the real binary without a terminal: the files they
// leave compared byte for byte with what the add, drop and edit dialogs leave for the
// same change, their refusals, and a script at work beside an open session.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "base/system_disk.h"
#include "command_run.h"
#include "e2e_support.h"
#include "fault_support.h"
#include "made_locale.h"
#include "prompt_steps.h"

namespace talwick::testing {
namespace {

// 0x81 is u with diaeresis in code page 437; "1:234/abc" comes twice, in two letter cases.
const std::string kNodes = NodeBytes("1:234/5", "yyyy") + NodeBytes("1:234/abc", "nnnn") +
                           NodeBytes("2:3/4\x81", "NNNN") + NodeBytes("1:234/ABC", "yNyN");

// The snapshot with the dated backup named MMDD.FD, whatever day either run fell on.
FileSnapshot Undated(const FileSnapshot& snapshot) {
  FileSnapshot undated;
  for (const auto& [name, bytes] : snapshot) {
    undated[std::regex_match(name, std::regex("[0-9]{4}\\.FD")) ? "MMDD.FD" : name] = bytes;
  }
  return undated;
}

void Prepare(const fs::path& dir, bool with_route_file) {
  WriteFile(dir / "TALWICK.CFG", kConfig);
  WriteFile(dir / "NODE.DAT", kNodes);
  if (with_route_file) {
    ASSERT_EQ(RunTalwick(dir, {"--make"}).status, 0);
  }
}

using DialogSteps = std::function<void(PtySession&)>;

// What the dialog leaves: the steps typed in a session of its own on the same files.
FileSnapshot WhatTheDialogLeaves(bool with_route_file, const DialogSteps& steps) {
  ScratchDir dir;
  Prepare(dir.path(), with_route_file);
  std::unique_ptr<PtySession> s = StartIn(dir.path());
  steps(*s);
  EXPECT_TRUE(WaitForMenu(*s));
  s->Type("q\r");
  EXPECT_EQ(s->WaitExit().code, 0);
  return Undated(TakeSnapshot(dir.path()));
}

void AddSteps(PtySession& s) {
  ASSERT_TRUE(Choose(s, "a"));
  ASSERT_TRUE(AnswerAt(s, 13, 25, " ",
                       "2:3/4\xC3\xBC"
                       "5"));  // typed in UTF-8
  ASSERT_TRUE(AnswerAt(s, 11, 20, "Is This Correct? ", ""));
  for (auto [row, answer] : {std::pair{10, "y"}, {12, "N"}, {14, "n"}, {16, "x"}}) {
    ASSERT_TRUE(AnswerAt(s, row, 40, "", answer));
  }
  ASSERT_TRUE(AnswerAt(s, 18, 18, "Is This Correct? ", ""));
  ASSERT_TRUE(AnswerAt(s, 18, 18, "Do You Wish to Add Another Node? {Y/n/q} ", "n"));
}

void DropSteps(PtySession& s) {
  ASSERT_TRUE(Choose(s, "d"));
  ASSERT_TRUE(AnswerAt(s, 13, 25, " Wish to Drop? ", "1:234/Abc"));
  ASSERT_TRUE(AnswerAt(s, 11, 23, "Is This Correct? ", "y"));
  ASSERT_TRUE(AnswerAt(s, 15, 27, "] to Continue", "y"));
  ASSERT_TRUE(AnswerAt(s, 11, 25, "[Y] to Make The file", "y"));
  ASSERT_TRUE(WaitForDone(s));
  s.Type("\r");
}

void EditSteps(PtySession& s) {
  ASSERT_TRUE(Choose(s, "e"));
  ASSERT_TRUE(AnswerAt(s, 18, 18, "What is The Nodes Number? {Q} to Quit ", "1:234/ABC"));
  for (auto [row, answer] : {std::pair{10, "n"}, {12, "Y"}, {14, "n"}, {16, "x"}}) {
    ASSERT_TRUE(AnswerAt(s, row, 40, "", answer));
  }
  ASSERT_TRUE(AnswerAt(s, 18, 18, "Is This Correct? ", ""));
  ASSERT_TRUE(AnswerAt(s, 18, 18, "Do You Wish to Edit Another Node? {y/N} ", ""));
  ASSERT_TRUE(WaitForDone(s));
  s.Type("\r");
}

class NodeOptionsTest : public ::testing::Test {
 protected:
  fs::path File(std::string_view name) const { return dir_.path() / name; }
  ScratchDir dir_;
};

TEST_F(NodeOptionsTest, EachChangeLeavesTheFilesItsDialogLeaves) {
  struct Case {
    std::vector<std::string> args;
    bool with_route_file;
    DialogSteps steps;
  };
  const Case cases[] = {
      {{"--add",
        "2:3/4\xC3\xBC"
        "5",
        "yNnx"},
       true,
       AddSteps},
      {{"--add",
        "2:3/4\xC3\xBC"
        "5",
        "yNnx"},
       false,
       AddSteps},                                          // nothing to back up yet
      {{"--drop", "1:234/Abc"}, true, DropSteps},          // both records, any case
      {{"--edit", "1:234/ABC", "nYnx"}, true, EditSteps},  // the record in this case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.with_route_file ? "" : " without a route file"));
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove(entry.path());
    Prepare(dir_.path(), c.with_route_file);
    CommandRun run = RunTalwick(dir_.path(), c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    FileSnapshot by_option = Undated(TakeSnapshot(dir_.path()));
    EXPECT_TRUE(SameFiles(WhatTheDialogLeaves(c.with_route_file, c.steps), by_option));
    EXPECT_EQ(by_option.count("MMDD.FD"), c.with_route_file ? 1u : 0u);
  }
}

TEST_F(NodeOptionsTest, RefusalsGiveStatus1AndOneLineAndChangeNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"--add", "1:234/abc", "nnnn"}, "in the list already"},
      {{"--add", "1:234/aBC", "nnnn"}, "in the list already"},  // any letter case
      {{"--drop", "1:234/6"}, "no node 1:234/6"},
      {{"--edit", "1:234/Abc", "nnnn"}, "no node 1:234/Abc"},  // the case as stored counts
      {{"--edit", "1:234/5 x", "nnnn"}, "no node 1:234/5 x"},
  };
  Prepare(dir_.path(), true);
  FileSnapshot before = TakeSnapshot(dir_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    CommandRun run = RunTalwick(dir_.path(), c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
    // The list named so that it can be found from anywhere.
    EXPECT_TRUE(run.err.starts_with("talwick: " + File("NODE.DAT").string() + ": ")) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
  }
}

TEST_F(NodeOptionsTest, AFullListAndAMissingConfigurationChangeNothing) {
  WriteFile(File("TALWICK.CFG"), kConfig);
  WriteFile(File("NODE.DAT"), NumberedNodes(32767));
  FileSnapshot before = TakeSnapshot(dir_.path());
  CommandRun run = RunTalwick(dir_.path(), {"--add", "2:2/2", "nnnn"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("NODE.DAT: the list is full"), std::string::npos) << run.err;
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));

  // Without TALWICK.CFG no route file could follow: the list is left alone.
  fs::remove(File("TALWICK.CFG"));
  WriteFile(File("NODE.DAT"), kNodes);
  before = TakeSnapshot(dir_.path());
  for (std::vector<std::string> args : {std::vector<std::string>{"--add", "2:2/2", "nnnn"},
                                        {"--drop", "1:234/5"},
                                        {"--edit", "1:234/5", "nnnn"}}) {
    run = RunTalwick(dir_.path(), args);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_NE(run.err.find("TALWICK.CFG"), std::string::npos) << run.err;
    EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
  }
}

// Addresses as the add dialog reads them: blanks around dropped; one no record holds
// whole (empty, longer than 16, a control character) is refused and nothing is stored.
TEST_F(NodeOptionsTest, TheAddressTable) {
  auto wrong = [](std::string_view why) {
    return "talwick: " + std::string(why) + "\nTry 'talwick --help' for more information.\n";
  };
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
    std::string added = {};  // the record appended, if any
  };
  const Case cases[] = {
      {{"--add", "9:9/9", "nnnn"}, 0, "", NodeBytes("9:9/9", "nnnn")},
      {{"--add", "  9:9/9  ", "nnnn"}, 0, "", NodeBytes("9:9/9", "nnnn")},
      {{"--add", "1:234/5678.90123", "nnnn"}, 0, "", NodeBytes("1:234/5678.90123", "nnnn")},
      {{"--add", " 1:234/5", "nnnn"}, 1, "1:234/5 is in the list already\n"},
      {{"--add", "1:234/ABC ", "nnnn"}, 1, "1:234/ABC is in the list already\n"},
      {{"--add", "", "nnnn"}, 2, wrong("ADDRESS is empty")},
      {{"--add", "   ", "nnnn"}, 2, wrong("ADDRESS is empty")},
      {{"--drop", ""}, 2, wrong("ADDRESS is empty")},
      {{"--add", "1:234/5678.901234", "nnnn"},
       2,
       wrong("ADDRESS is longer than 16 characters: 1:234/5678.901234")},
      {{"--edit", "1:234/5678.901234", "nnnn"},
       2,
       wrong("ADDRESS is longer than 16 characters: 1:234/5678.901234")},
      {{"--add", "1:2/\t3", "nnnn"}, 2, wrong("ADDRESS holds a control character: 1:2/\t3")},
      {{"--add", "\t1:2/3", "nnnn"}, 2, wrong("ADDRESS holds a control character: \t1:2/3")},
      // Echoed, the control character is shown, not sent.
      {{"--drop", "1:2/3\x1b[2J"}, 2, wrong("ADDRESS holds a control character: 1:2/3\\e[2J")},
      {{"--drop", "1:2/3\x7f"}, 2, wrong("ADDRESS holds a control character: 1:2/3\\x7f")},
      // The note is the PC's glyph of byte 13, a carriage return in the route file.
      {{"--add", "1:2/\xE2\x99\xAA", "nnnn"},
       2,
       wrong("ADDRESS holds a control character: 1:2/\xE2\x99\xAA")},
      {{"--add", "1:2/\xE2\x82\xAC", "nnnn"},
       2,
       wrong("ADDRESS has a character code page 437 lacks: 1:2/\xE2\x82\xAC")},
      {{"--add", "1:2/3", "nnn"},
       2,
       wrong("FLAGS must be four characters, one for each of schedules A to D, not 3: nnn")},
      {{"--add", "1:2/3", "\xC3\xBC\xC3\xBC"},  // two characters in four bytes
       2,
       wrong("FLAGS must be four characters, one for each of schedules A to D, not 2: "
             "\xC3\xBC\xC3\xBC")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove(entry.path());
    Prepare(dir_.path(), true);
    FileSnapshot before = TakeSnapshot(dir_.path());
    CommandRun run = RunTalwick(dir_.path(), c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    // A refusal names the list the way -C reached it.
    std::string list = c.status == 1 ? "talwick: " + File("NODE.DAT").string() + ": " : "";
    EXPECT_EQ(run.err, c.err.empty() ? "" : list + c.err);
    if (c.added.empty()) {
      EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
    } else {
      EXPECT_EQ(ReadFile(File("NODE.DAT")), kNodes + c.added);
    }
  }
}

// In an ISO-8859-1 locale (glibc's en_US, made here) the arguments are Latin-1 and
// stored in code page 437; in a code page 437 locale they are the bytes as they are.
TEST_F(NodeOptionsTest, ArgumentsArriveInTheLocalesCharacterSet) {
  MadeLocale en_us("en_US", "ISO-8859-1", "en_US");
  MadeLocale ibm437("en_US", "IBM437", "en_US.IBM437");
  if (!en_us.made()) GTEST_SKIP() << en_us.why_not();
  if (!ibm437.made()) GTEST_SKIP() << ibm437.why_not();
  Prepare(dir_.path(), false);
  struct Case {
    std::vector<std::string> env;
    std::string address, flags;
  };
  const Case cases[] = {
      {{"LANG=C.UTF-8"}, "3:1/\xC3\xBC", "\xC3\xBCnnn"},
      {{"LANG=en_US", en_us.LocPath()}, "3:2/\xFC", "\xFCnnn"},
      {{"LANG=en_US.IBM437", ibm437.LocPath()}, "3:3/\x81", "\x81nnn"},
  };
  std::string nodes = kNodes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.front());
    CommandRun run = RunTalwick(dir_.path(), {"--add", c.address, c.flags}, c.env);
    EXPECT_EQ(run.status, 0) << run.err;
    nodes += NodeBytes("3:" + std::to_string(&c - cases + 1) + "/\x81", "\x81nnn");
    EXPECT_EQ(ReadFile(File("NODE.DAT")), nodes);
  }
  // The UTF-8 form of u with diaeresis is no Latin-1 text of one character.
  CommandRun run =
      RunTalwick(dir_.path(), {"--drop", "3:1/\xC3\xBC"}, {"LANG=en_US", en_us.LocPath()});
  EXPECT_EQ(run.status, 2) << run.err;
  run = RunTalwick(dir_.path(), {"--drop", "3:2/\xFC"}, {"LANG=en_US", en_us.LocPath()});
  EXPECT_EQ(run.status, 0) << run.err;
}

// Takes the directory's lock as another talwick would, until it goes out of scope.
class HeldLock {
 public:
  explicit HeldLock(const fs::path& dir) : disk_(dir), lock_(disk_.Lock({})) {}
  void Release() { lock_.reset(); }

 private:
  SystemDisk disk_;
  std::optional<DirLock> lock_;
};

TEST_F(NodeOptionsTest, AScriptAndAnOpenSessionKeepEachOthersWork) {
  Prepare(dir_.path(), true);
  std::unique_ptr<PtySession> session = StartIn(dir_.path());
  PtySession& s = *session;
  // The session is half way through adding a node when the script adds and edits.
  ASSERT_TRUE(Choose(s, "a"));
  ASSERT_TRUE(AnswerAt(s, 13, 25, " ", "4:4/4"));
  ASSERT_TRUE(AnswerAt(s, 11, 20, "Is This Correct? ", ""));
  ASSERT_TRUE(AnswerAt(s, 10, 40, "", "n"));
  ASSERT_EQ(RunTalwick(dir_.path(), {"--add", "5:5/5", "NNNN"}).status, 0);
  ASSERT_EQ(RunTalwick(dir_.path(), {"--edit", "1:234/5", "nnnn"}).status, 0);
  for (int row : {12, 14, 16}) ASSERT_TRUE(AnswerAt(s, row, 40, "", "y"));
  ASSERT_TRUE(AnswerAt(s, 18, 18, "Is This Correct? ", ""));
  ASSERT_TRUE(AnswerAt(s, 18, 18, "Do You Wish to Add Another Node? {Y/n/q} ", "n"));
  ASSERT_TRUE(WaitForMenu(s));

  std::string nodes = NodeBytes("1:234/5", "nnnn") + kNodes.substr(20) +
                      NodeBytes("5:5/5", "NNNN") + NodeBytes("4:4/4", "nyyy");
  EXPECT_EQ(ReadFile(File("NODE.DAT")), nodes);
  // The session's refresh was made from the list as the script left it.
  ScratchDir fresh;
  WriteFile(fresh.path() / "TALWICK.CFG", kConfig);
  WriteFile(fresh.path() / "NODE.DAT", nodes);
  ASSERT_EQ(RunTalwick(fresh.path(), {"--make"}).status, 0);
  EXPECT_EQ(ReadFile(File("ROUTE.FD")), ReadFile(fresh.path() / "ROUTE.FD"));

  // A script waits while another talwick holds the directory, then does its work.
  {
    HeldLock held(dir_.path());
    auto script = std::async(std::launch::async, [&] {
      return RunTalwick(dir_.path(), {"--drop", "5:5/5"});
    });
    EXPECT_EQ(script.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "went on while the directory was locked";
    EXPECT_EQ(ReadFile(File("NODE.DAT")), nodes);
    held.Release();
    CommandRun run = script.get();
    EXPECT_EQ(run.status, 0) << run.err;
    // It said why it stood, at once.
    EXPECT_EQ(run.err, "talwick: waiting for another talwick to finish with " +
                           fs::canonical(dir_.path()).string() + " (at most 60 seconds)\n");
  }
  // A script that may wait a second only gives up then, changing nothing.
  {
    HeldLock held(dir_.path());
    const std::string before = ReadFile(File("NODE.DAT"));
    auto start = std::chrono::steady_clock::now();
    CommandRun run = RunTalwick(dir_.path(), {"--wait", "1", "--add", "6:6/6", "nnnn"});
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.status, 1);
    EXPECT_GE(waited, std::chrono::milliseconds(1000));
    EXPECT_NE(run.err.find("(at most 1 seconds)\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("for 1 seconds: gave up"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(File("NODE.DAT")), before);
  }
  EXPECT_EQ(ReadFile(File("NODE.DAT")),
            NodeBytes("1:234/5", "nnnn") + kNodes.substr(20) + NodeBytes("4:4/4", "nyyy"));
  s.Type("q\r");
  EXPECT_EQ(s.WaitExit().code, 0);
}

}  // namespace
}  // namespace talwick::testing
