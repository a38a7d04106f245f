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
#include "made_locale.h"
#include "prompt_steps.h"
#include "shell/command_line.h"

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

// Every command line as getopt_long reads it: the status, standard output and standard
// error of each, and no file touched by any.
TEST_F(OptionsTest, TheCommandLineTable) {
  TempDir fido;
  WriteFile(fido.path() / "NODE.DAT", NodeBytes("1:1/1", "NNNN"));
  const std::string d = fido.path().string();
  const std::string list = "1:1/1\tNNNN\n";
  const std::string usage = UsageText(), version = VersionText();
  auto wrong = [](std::string_view why) {
    return "talwick: " + std::string(why) + "\nTry 'talwick --help' for more information.\n";
  };
  const std::string no_node = "talwick: " + File("NODE.DAT").string() + ": no node 9:9/9";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  const Case cases[] = {
      {{"-h"}, 0, usage, ""},
      {{"--help"}, 0, usage, ""},
      {{"--he"}, 0, usage, ""},
      {{"-V"}, 0, version, ""},
      {{"--version"}, 0, version, ""},
      {{"--vers"}, 0, version, ""},
      {{"-C", d, "--list"}, 0, list, ""},
      {{"-C" + d, "--list"}, 0, list, ""},
      {{"--directory=" + d, "--list"}, 0, list, ""},
      {{"--directory", d, "--li"}, 0, list, ""},
      {{"--dir=" + d, "--list"}, 0, list, ""},
      {{"--list", "-C" + d}, 0, list, ""},
      {{"-C" + d, "--list", "--"}, 0, list, ""},
      {{"--wait", "0", "-C" + d, "--list"}, 0, list, ""},
      {{"--wait=5s", "--list"},
       2,
       "",
       wrong("--wait needs SECONDS, a whole number from 0 (0 waits for ever)")},
      // No option: the full-screen program, which needs the terminal.
      {{"--"}, 2, "", "talwick: standard input and output must be a terminal\n"},
      {{"-C" + d, "--", "INSTALL"},
       2,
       "",
       "talwick: standard input and output must be a terminal\n"},
      {{"-x"}, 2, "", wrong("unknown option '-x'")},
      {{"-C" + d, "-x", "--list"}, 2, "", wrong("unknown option '-x'")},
      {{"--mkae"}, 2, "", wrong("unknown option '--mkae'")},
      {{"--d", d}, 2, "", wrong("option '--d' is ambiguous: --directory, --drop")},
      {{"--list=now"}, 2, "", wrong("--list takes no argument")},
      {{"-C"}, 2, "", wrong("-C needs a directory")},
      {{"-C", d, "-C", d, "--make"}, 2, "", wrong("-C comes once")},
      {{"--make", "--list"}, 2, "", wrong("--make and --list cannot go together")},
      {{"--list", "now"}, 2, "", wrong("unexpected word 'now'")},
      {{"now"}, 2, "", wrong("unexpected word 'now'")},
      {{"INSTALL", "now"}, 2, "", wrong("unexpected word 'INSTALL'")},
      {{"-"}, 2, "", wrong("unexpected word '-'")},
      {{"--", "--list"}, 2, "", wrong("unexpected word '--list'")},
      // The node options' arguments glued and apart, their names shortened: refused here
      // only because the list has no such node.
      {{"--edit=9:9/9", "nnnn"}, 1, "", no_node + " in this letter case\n"},
      {{"--ed", "9:9/9", "nnnn"}, 1, "", no_node + " in this letter case\n"},
      {{"--dr=9:9/9"}, 1, "", no_node + " in any letter case\n"},
      {{"--drop", "9:9/9"}, 1, "", no_node + " in any letter case\n"},
      {{"--add", "1:2/3"}, 2, "", wrong("--add needs FLAGS after the ADDRESS")},
      {{"--drop"}, 2, "", wrong("--drop needs an ADDRESS")},
  };
  WriteFile(File("TALWICK.CFG"), kConfig);
  WriteFile(File("NODE.DAT"), kNodes);
  FileSnapshot before = TakeSnapshot(dir_.path());
  FileSnapshot fido_before = TakeSnapshot(fido.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CommandRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_TRUE(SameFiles(before, TakeSnapshot(dir_.path())));
  EXPECT_TRUE(SameFiles(fido_before, TakeSnapshot(fido.path())));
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
  const std::string latin1 = "1:234/5\tyYnN\n2:3/4\xFC\tNN N\n1:234/5678.12345\txxxx\n?zz\tnnnn\n";
  // The C library says what a locale's character set is: glibc's en_US is ISO-8859-1.
  MadeLocale en_us("en_US", "ISO-8859-1", "en_US");
  MadeLocale ibm437("en_US", "IBM437", "en_US.IBM437");
  if (!en_us.made()) GTEST_SKIP() << en_us.why_not();
  if (!ibm437.made()) GTEST_SKIP() << ibm437.why_not();
  struct Case {
    std::vector<std::string> env;
    std::string out;
  };
  const Case cases[] = {
      {{"LANG=C.UTF-8"}, utf8},
      {{}, utf8},  // no locale at all
      {{"LANG=C"}, utf8},
      {{"LANG=xx_XX.CP437"}, utf8},  // named so, but no such locale
      {{"LANG=en_US", en_us.LocPath()}, latin1},
      {{"LANG=C.UTF-8", "LC_CTYPE=en_US", en_us.LocPath()}, latin1},
      {{"LANG=en_US", "LC_ALL=C.UTF-8", en_us.LocPath()}, utf8},
      {{"LANG=en_US.IBM437", ibm437.LocPath()}, cp437},
  };
  FileSnapshot before = TakeSnapshot(dir_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.env));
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
  std::string named = "talwick: cannot reach the directory " +
                      (dir_.path() / "no-such-dir").string() + ": No such file or directory";
  EXPECT_NE(s->Output().find(named), std::string::npos) << s->Output();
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
