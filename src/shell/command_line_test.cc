#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace talwick {
namespace {

CommandLine Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

TEST(CommandLineTest, OptionsAndTheFullScreenWords) {
  struct Case {
    std::vector<std::string_view> args;
    Command command;
    std::string dir, words;
    std::string address = {}, flags = {};
  };
  const Case cases[] = {
      {{}, Command::kFullScreen, "", ""},
      {{"INSTALL"}, Command::kFullScreen, "", "INSTALL"},
      {{"install", "now"}, Command::kFullScreen, "", "install now"},
      // A word that is no option keeps its old meaning, whatever follows it.
      {{"INSTALL", "--list"}, Command::kFullScreen, "", "INSTALL --list"},
      {{"-x"}, Command::kFullScreen, "", "-x"},
      {{"-C", "/srv/fido"}, Command::kFullScreen, "/srv/fido", ""},
      {{"-C", "fido", "INSTALL"}, Command::kFullScreen, "fido", "INSTALL"},
      {{"--help"}, Command::kHelp, "", ""},
      {{"--version"}, Command::kVersion, "", ""},
      {{"--list"}, Command::kList, "", ""},
      {{"-C", "/srv/fido", "--make"}, Command::kMake, "/srv/fido", ""},
      {{"--add", "1:234/5", "NNyy"}, Command::kAdd, "", "", "1:234/5", "NNyy"},
      {{"-C", "d", "--drop", "1:234/5"}, Command::kDrop, "d", "", "1:234/5"},
      {{"--edit", " 1:2/3 ", "n n "}, Command::kEdit, "", "", " 1:2/3 ", "n n "},  // as given
      {{"--drop", "--list"}, Command::kDrop, "", "", "--list"},  // an address, whatever it says
  };
  for (const Case& c : cases) {
    CommandLine line = Parse(c.args);
    SCOPED_TRACE(c.words + " in " + c.dir + ": " + line.wrong);
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.dir, c.dir);
    EXPECT_EQ(line.words, c.words);
    EXPECT_EQ(line.address, c.address);
    EXPECT_EQ(line.flags, c.flags);
  }
}

TEST(CommandLineTest, WrongCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view wrong;
  };
  const Case cases[] = {
      {{"--lsit"}, "unknown option --lsit"},
      {{"--"}, "unknown option --"},
      {{"--LIST"}, "unknown option --LIST"},
      {{"--list", "extra"}, "--list takes nothing after it"},
      {{"--help", "me"}, "--help takes nothing after it"},
      {{"-C"}, "-C needs a directory"},
      {{"-C", ""}, "-C needs a directory"},
      {{"-C", "a", "-C", "b", "--list"}, "-C comes once, before the command"},
      {{"--list", "-C", "dir"}, "--list takes nothing after it"},
      {{"--add", "1:2/3"}, "--add takes ADDRESS FLAGS"},
      {{"--edit", "1:2/3", "nnnn", "x"}, "--edit takes ADDRESS FLAGS"},
      {{"--drop"}, "--drop takes ADDRESS"},
  };
  for (const Case& c : cases) {
    CommandLine line = Parse(c.args);
    EXPECT_EQ(line.command, Command::kWrong) << c.wrong;
    EXPECT_EQ(line.wrong, c.wrong);
  }
}

TEST(CommandLineTest, TheOptionsThatTakeAFile) {
  struct Case {
    std::vector<std::string_view> args;
    Command command;
    std::string file, nodelist, wrong;
  };
  const Case cases[] = {
      {{"--import", "-"}, Command::kImport, "-", "", ""},
      {{"-C", "d", "--import", "nodes.txt"}, Command::kImport, "nodes.txt", "", ""},
      {{"--recover", "1224.FD"}, Command::kRecover, "1224.FD", "", ""},
      {{"--check"}, Command::kCheck, "", "", ""},
      {{"--check", "--nodelist", "NODELIST.359"}, Command::kCheck, "", "NODELIST.359", ""},
      {{"--import"}, Command::kWrong, "", "", "--import takes FILE"},
      {{"--recover", "a", "b"}, Command::kWrong, "", "", "--recover takes ROUTE-FILE"},
      {{"--check", "--nodelist"}, Command::kWrong, "", "", "--check takes --nodelist FILE"},
      {{"--check", "x", "y"}, Command::kWrong, "", "", "--check takes --nodelist FILE"},
  };
  for (const Case& c : cases) {
    CommandLine line = Parse(c.args);
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.file, c.file);
    EXPECT_EQ(line.nodelist, c.nodelist);
    EXPECT_EQ(line.wrong, c.wrong);
  }
}

TEST(CommandLineTest, UsageNamesEveryOptionAndVersionTheProgram) {
  std::string usage = UsageText();
  for (std::string_view option :
       {"-C DIR", "--list", "--make", "--add ADDRESS FLAGS", "--drop ADDRESS",
        "--edit ADDRESS FLAGS", "--import FILE", "--recover ROUTE-FILE", "--check",
        "--nodelist FILE", "--help", "--version", "INSTALL"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(usage.back(), '\n');
  EXPECT_TRUE(VersionText().starts_with("talwick ")) << VersionText();
  EXPECT_EQ(VersionText().find('\n'), VersionText().size() - 1);
}

}  // namespace
}  // namespace talwick
