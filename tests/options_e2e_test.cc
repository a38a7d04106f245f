// The command-line options against the real binary, run as cron runs them: no terminal,
// standard input from /dev/null. Files are compared byte for byte with what the menu's
// dialogs write for the same change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_run.h"
#include "e2e_support.h"
#include "fault_support.h"
#include "prompt_steps.h"

namespace talwick::testing {
namespace {

// Addresses with trailing blanks, code page 437 bytes (0x81 is u with diaeresis, 0xB0
// a light shade), a blank hold flag and one of all 16 characters.
const std::string kNodes = NodeBytes("1:234/5", "yYnN") + NodeBytes("2:3/4\x81", "NN N") +
                           NodeBytes("1:234/5678.12345", "xxxx") + NodeBytes("\xB0zz", "nnnn");

class OptionsTest : public ::testing::Test {
 protected:
  fs::path File(std::string_view name) const { return dir_.path() / name; }
  CommandRun Run(const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {"LANG=C.UTF-8"}) {
    return RunTalwick(dir_.path(), args, env);
  }
  // One line on standard error, naming `file`.
  static void ExpectOneLineNaming(const CommandRun& run, std::string_view file) {
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
    EXPECT_TRUE(run.err.starts_with("talwick: ")) << run.err;
    EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
  }

  TempDir dir_;
};

TEST_F(OptionsTest, HelpAndVersionNeedNoFileAndTouchNone) {
  // An empty directory: no TALWICK.CFG, no error.txt afterwards.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--help"}, {"--version"}, {"-C", "/no/such/dir", "--help"}}) {
    SCOPED_TRACE(args.back());
    CommandRun run = Run(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::is_empty(dir_.path()));
    if (args.back() == "--version") {
      EXPECT_TRUE(run.out.starts_with("talwick ")) << run.out;
    } else {
      for (std::string_view option : {"-C DIR", "--list", "--make", "--help", "--version"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
      }
    }
  }
}

TEST_F(OptionsTest, WrongCommandLinesGiveStatus2AndTheUsageAndTouchNoFile) {
  WriteFile(File("TALWICK.CFG"), kConfig);
  WriteFile(File("NODE.DAT"), kNodes);
  FileSnapshot before = TakeSnapshot(dir_.path());
  for (std::vector<std::string> args : {std::vector<std::string>{"--lsit"},
                                        {"--list", "now"},
                                        {"--make", "--list"},
                                        {"-C"},
                                        {"-C", ".", "-C", ".", "--make"},
                                        {"--"}}) {
    SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
    CommandRun run = Run(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("talwick: ")) << run.err;
    EXPECT_NE(run.err.find("\nUsage: talwick"), std::string::npos) << run.err;
    EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
  }
}

TEST_F(OptionsTest, ListPrintsTheNodesInTheLocalesCharacterSet) {
  WriteFile(File("NODE.DAT"), kNodes);
  const std::string utf8 =
      "1:234/5\tyYnN\n"
      "2:3/4\xC3\xBC\tNN N\n"
      "1:234/5678.12345\txxxx\n"
      "\xE2\x96\x91zz\tnnnn\n";
  const std::string cp437 =
      "1:234/5\tyYnN\n2:3/4\x81\tNN N\n1:234/5678.12345\txxxx\n\xB0zz\tnnnn\n";
  struct Case {
    std::vector<std::string> env;
    std::string out;
  };
  const Case cases[] = {
      {{"LANG=C.UTF-8"}, utf8},
      {{}, utf8},  // no locale at all
      {{"LANG=C"}, utf8},
      {{"LANG=en_US.CP437"}, cp437},
      {{"LANG=C.UTF-8", "LC_CTYPE=en_US.IBM437"}, cp437},
      {{"LANG=en_US.CP437", "LC_ALL=C.UTF-8"}, utf8},
      {{"LANG=de_DE.ISO-8859-1"},
       "1:234/5\tyYnN\n2:3/4\xFC\tNN N\n1:234/5678.12345\txxxx\n?zz\tnnnn\n"},
  };
  FileSnapshot before = TakeSnapshot(dir_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.empty() ? "no locale" : c.env.back());
    CommandRun run = Run({"--list"}, c.env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
}

TEST_F(OptionsTest, ListOfAnotherDirectoryAndOfNoListAtAll) {
  TempDir other;
  WriteFile(other.path() / "node.dat", NodeBytes("1:1/1", "NNNN"));  // any letter case
  CommandRun run = Run({"-C", other.path().string(), "--list"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1:1/1\tNNNN\n");

  // No NODE.DAT: nothing listed, and none created.
  run = Run({"--list"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

// The menu's M, answered Y, on the same files in a directory of its own.
FileSnapshot WhatTheMenuMakes(const std::string& node_bytes, const std::string* route) {
  TempDir menu_dir;
  WriteFile(menu_dir.path() / "TALWICK.CFG", kConfig);
  WriteFile(menu_dir.path() / "NODE.DAT", node_bytes);
  if (route) WriteFile(menu_dir.path() / "ROUTE.FD", *route);
  PtyOptions options;
  options.program = TALWICK_BINARY;
  options.dir = menu_dir.path();
  PtySession s(options);
  EXPECT_TRUE(Choose(s, "m"));
  EXPECT_TRUE(AnswerAt(s, 11, 25, "[Y] to Make The file", "y"));
  EXPECT_TRUE(WaitForDone(s));
  EXPECT_TRUE(EndPauseToMenu(s));
  s.Type("q\r");
  EXPECT_EQ(s.WaitExit().code, 0);
  return TakeSnapshot(menu_dir.path());
}

TEST_F(OptionsTest, MakeWritesWhatTheMenusMWritesAndPrintsNothing) {
  const std::string old_route = "an old route file\r\n";
  for (const std::string* route : {static_cast<const std::string*>(nullptr), &old_route}) {
    SCOPED_TRACE(route ? "over an old route file" : "no route file yet");
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove(entry.path());
    WriteFile(File("TALWICK.CFG"), kConfig);
    WriteFile(File("NODE.DAT"), kNodes);
    if (route) WriteFile(File("ROUTE.FD"), *route);
    // What a run killed in its write left behind goes, as at a session's start.
    WriteFile(File(".ROUTE.FD.a1B2c3"), "half written");
    CommandRun run = Run({"--make"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // No backup, the list only read: the same files as the menu leaves, byte for byte.
    EXPECT_TRUE(SameFiles(WhatTheMenuMakes(kNodes, route), TakeSnapshot(dir_.path())));
  }
}

// -C before INSTALL or nothing: the full-screen program works on the files there.
TEST_F(OptionsTest, TheFullScreenProgramWorksInTheDirectoryOfMinusC) {
  TempDir fido;
  WriteFile(fido.path() / "TALWICK.CFG", kConfig);
  WriteFile(fido.path() / "NODE.DAT", kNodes);
  std::unique_ptr<PtySession> s = StartIn(dir_.path(), {"-C", fido.path().string()});
  ASSERT_TRUE(Choose(*s, "m"));
  ASSERT_TRUE(AnswerAt(*s, 11, 25, "[Y] to Make The file", "y"));
  ASSERT_TRUE(WaitForDone(*s));
  ASSERT_TRUE(EndPauseToMenu(*s));
  s->Type("q\r");
  EXPECT_EQ(s->WaitExit().code, 0);
  EXPECT_TRUE(SameFiles(WhatTheMenuMakes(kNodes, nullptr), TakeSnapshot(fido.path())));
  EXPECT_TRUE(fs::is_empty(dir_.path()));

  // A directory that is not there: one line naming it, status 1.
  s = StartIn(dir_.path(), {"-C", "no-such-dir", "INSTALL"});
  ExitResult result = s->WaitExit();
  EXPECT_EQ(result.code, 1) << result.Describe();
  EXPECT_NE(s->Output().find("talwick: no-such-dir: No such file or directory"), std::string::npos)
      << s->Output();
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(OptionsTest, AFailingFileGivesStatus1AndOneLineNamingIt) {
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string named;
  };
  const Case cases[] = {
      {"no TALWICK.CFG", {"--make"}, "TALWICK.CFG"},
      {"no such directory", {"-C", "no-such-dir", "--make"}, "no-such-dir"},
      {"no such directory to list", {"-C", "no-such-dir", "--list"}, "no-such-dir"},
      {"NODE.DAT a directory", {"--list"}, "NODE.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.what == "NODE.DAT a directory") fs::create_directory(File("NODE.DAT"));
    FileSnapshot before = TakeSnapshot(dir_.path());
    CommandRun run = Run(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    ExpectOneLineNaming(run, c.named);
    // error.txt is for the full-screen program: a script reads standard error.
    EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
  }
}

}  // namespace
}  // namespace talwick::testing
