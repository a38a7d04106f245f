#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace talwick {
namespace {

CommandLine Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

TEST(CommandLineTest, OptionsGluedOrApartAbbreviatedAndTheFullScreenWord) {
  struct Case {
    std::vector<std::string_view> args;
    Command command;
    std::string dir, words;
    std::string address = {}, flags = {};
  };
  const Case cases[] = {
      {{}, Command::kFullScreen, "", ""},
      {{"INSTALL"}, Command::kFullScreen, "", "INSTALL"},
      {{"install"}, Command::kFullScreen, "", "install"},
      {{" INSTALL"}, Command::kFullScreen, "", " INSTALL"},
      {{"--"}, Command::kFullScreen, "", ""},
      {{"--", "INSTALL"}, Command::kFullScreen, "", "INSTALL"},
      {{"-C", "/srv/fido"}, Command::kFullScreen, "/srv/fido", ""},
      {{"-C/srv/fido", "INSTALL"}, Command::kFullScreen, "/srv/fido", "INSTALL"},
      {{"--directory=fido"}, Command::kFullScreen, "fido", ""},
      {{"--directory", "fido"}, Command::kFullScreen, "fido", ""},
      {{"--dir=fido", "INSTALL"}, Command::kFullScreen, "fido", "INSTALL"},
      {{"-h"}, Command::kHelp, "", ""},
      {{"--help"}, Command::kHelp, "", ""},
      {{"--he"}, Command::kHelp, "", ""},
      {{"-V"}, Command::kVersion, "", ""},
      {{"--version"}, Command::kVersion, "", ""},
      {{"--list"}, Command::kList, "", ""},
      {{"--l"}, Command::kList, "", ""},
      {{"-C", "/srv/fido", "--make"}, Command::kMake, "/srv/fido", ""},
      {{"--make", "-C/srv/fido"}, Command::kMake, "/srv/fido", ""},  // options in any order
      {{"--add", "1:234/5", "NNyy"}, Command::kAdd, "", "", "1:234/5", "NNyy"},
      {{"--add=1:234/5", "NNyy"}, Command::kAdd, "", "", "1:234/5", "NNyy"},
      {{"--ad", "1:234/5", "-Cd", "NNyy"}, Command::kAdd, "d", "", "1:234/5", "NNyy"},
      {{"--add", "1:2/3", "--", "-nnn"}, Command::kAdd, "", "", "1:2/3", "-nnn"},
      {{"-C", "d", "--drop", "1:234/5"}, Command::kDrop, "d", "", "1:234/5"},
      {{"--dr", "1:234/5"}, Command::kDrop, "", "", "1:234/5"},
      {{"--edit", " 1:2/3 ", "n n "}, Command::kEdit, "", "", " 1:2/3 ", "n n "},  // as given
      // An option's argument is taken whole, whatever it says.
      {{"--drop", "--list"}, Command::kDrop, "", "", "--list"},
  };
  for (const Case& c : cases) {
    CommandLine line = Parse(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args) + ": " + line.wrong);
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.dir, c.dir);
    EXPECT_EQ(line.words, c.words);
    EXPECT_EQ(line.address, c.address);
    EXPECT_EQ(line.flags, c.flags);
  }
}

TEST(CommandLineTest, WrongCommandLinesSayWhatIsWrongInOneLine) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view wrong;
  };
  const Case cases[] = {
      {{"--lsit"}, "unknown option '--lsit'"},
      {{"--mkae"}, "unknown option '--mkae'"},
      {{"--LIST"}, "unknown option '--LIST'"},
      {{"--d", "x"}, "option '--d' is ambiguous: --directory, --drop"},
      {{"-x"}, "unknown option '-x'"},
      {{"-hx"}, "unknown option '-x'"},
      {{"--list=now"}, "--list takes no argument"},
      {{"--help=me"}, "--help takes no argument"},
      {{"-C"}, "-C needs a directory"},
      {{"--directory"}, "-C needs a directory"},
      {{"-C", ""}, "-C needs a directory"},
      {{"-C", "a", "-C", "b", "--list"}, "-C comes once"},
      {{"--drop"}, "--drop needs an ADDRESS"},
      {{"--add"}, "--add needs an ADDRESS and FLAGS"},
      {{"--add", "1:2/3"}, "--add needs FLAGS after the ADDRESS"},
      {{"--edit", "1:2/3", "nnnn", "x"}, "unexpected word 'x'"},
      {{"--list", "extra"}, "unexpected word 'extra'"},
      {{"--make", "--list"}, "--make and --list cannot go together"},
      {{"-h", "-V"}, "--help and --version cannot go together"},
      {{"now"}, "unexpected word 'now'"},
      {{"-"}, "unexpected word '-'"},
      {{"INSTALL", "now"}, "unexpected word 'INSTALL'"},
      {{"INSTALL "}, "unexpected word 'INSTALL '"},
      {{"INSTALL", "--list"}, "unexpected word 'INSTALL'"},
      {{"--", "--list"}, "unexpected word '--list'"},
  };
  for (const Case& c : cases) {
    CommandLine line = Parse(c.args);
    EXPECT_EQ(line.command, Command::kWrong) << c.wrong;
    EXPECT_EQ(line.wrong, c.wrong);
  }
  // getopt_long keeps its place between runs: each parse starts afresh.
  EXPECT_EQ(Parse({"--list"}).command, Command::kList);
}

TEST(CommandLineTest, TheOptionsThatTakeAFile) {
  struct Case {
    std::vector<std::string_view> args;
    Command command;
    std::string file, nodelist, wrong;
  };
  const Case cases[] = {
      {{"--import", "-"}, Command::kImport, "-", "", ""},
      {{"-C", "d", "--import=nodes.txt"}, Command::kImport, "nodes.txt", "", ""},
      {{"--recover", "1224.FD"}, Command::kRecover, "1224.FD", "", ""},
      {{"--check"}, Command::kCheck, "", "", ""},
      {{"--check", "--nodelist", "NODELIST.359"}, Command::kCheck, "", "NODELIST.359", ""},
      {{"--nodelist=NODELIST.359", "--ch"}, Command::kCheck, "", "NODELIST.359", ""},
      {{"--import"}, Command::kWrong, "", "", "--import needs a FILE"},
      {{"--recover"}, Command::kWrong, "", "", "--recover needs a ROUTE-FILE"},
      {{"--recover", "a", "b"}, Command::kWrong, "", "", "unexpected word 'b'"},
      {{"--check", "--nodelist"}, Command::kWrong, "", "", "--nodelist needs a FILE"},
      {{"--check", "x"}, Command::kWrong, "", "", "unexpected word 'x'"},
      {{"--list", "--nodelist", "x"}, Command::kWrong, "", "", "--nodelist goes with --check"},
      {{"--check", "--nodelist=a", "--nodelist=b"},
       Command::kWrong,
       "",
       "",
       "--nodelist comes once"},
  };
  for (const Case& c : cases) {
    CommandLine line = Parse(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.file, c.file);
    EXPECT_EQ(line.nodelist, c.nodelist);
    EXPECT_EQ(line.wrong, c.wrong);
  }
}

// --wait SECONDS goes with any option: how long it waits for another talwick, 60 seconds
// when not given, 0 for ever.
TEST(CommandLineTest, TheWaitForAnotherTalwick) {
  struct Case {
    std::vector<std::string_view> args;
    int seconds;
    std::string wrong;
  };
  const Case cases[] = {
      {{"--make"}, 60, ""},
      {{"--wait", "5", "--make"}, 5, ""},
      {{"--add", "1:2/3", "nnnn", "--wait=0"}, 0, ""},
      {{"--wa", "120", "--check"}, 120, ""},
      {{"--wait", "-1", "--make"},
       60,
       "--wait needs SECONDS, a whole number from 0 (0 waits for ever)"},
      {{"--wait", "5s", "--make"},
       60,
       "--wait needs SECONDS, a whole number from 0 (0 waits for ever)"},
      {{"--wait", "", "--make"},
       60,
       "--wait needs SECONDS, a whole number from 0 (0 waits for ever)"},
      {{"--make", "--wait"}, 60, "--wait needs SECONDS"},
      {{"--wait=1", "--wait=2", "--make"}, 60, "--wait comes once"},
  };
  for (const Case& c : cases) {
    CommandLine line = Parse(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(line.wrong, c.wrong);
    if (c.wrong.empty()) {
      EXPECT_EQ(line.wait_seconds, c.seconds);
    }
  }
}

TEST(CommandLineTest, UsageNamesEveryOptionAndVersionTheProgram) {
  std::string usage = UsageText();
  for (std::string_view option :
       {"-C DIR", "--directory=DIR", "--list", "--make", "--add ADDRESS FLAGS", "--drop ADDRESS",
        "--edit ADDRESS FLAGS", "--import FILE", "--recover ROUTE-FILE", "--check",
        "--nodelist FILE", "--wait SECONDS", "-h, --help", "-V, --version", "INSTALL"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(usage.back(), '\n');
  EXPECT_TRUE(VersionText().starts_with("talwick ")) << VersionText();
  EXPECT_EQ(VersionText().find('\n'), VersionText().size() - 1);
}

}  // namespace
}  // namespace talwick
