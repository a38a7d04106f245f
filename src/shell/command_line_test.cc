/*
 * Checks the command-line parser, the help and version texts, and the bash completion script
 * against the option table. The parser tests are tables of cases: each row holds the arguments and
 * the expected fields, and a loop parses the row and compares them. Accepted and refused lines are
 * both covered, down to the exact wording of each message. The real option table is used
 * throughout, so a new option name can make an abbreviation in these rows ambiguous and change the
 * result.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "shell/option_table.h"

namespace talwick {
namespace {

// Lets a test write the arguments as a braced list. The vector lives until the call returns, which
// is enough because CommandLine holds strings of its own.
CommandLine Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

// Covers lines that must be accepted, and that dir, words, address and flags come through exactly
// as typed, blanks and letter case included.
TEST(CommandLineTest, OptionsGluedOrApartAbbreviatedAndTheFullScreenWord) {
  struct Case {
    std::vector<std::string_view> args;
    Command command;
    std::string dir, words;
    // The defaults let rows for commands without an ADDRESS stop after `words`; such rows still
    // check that both fields stay empty.
    std::string address = {}, flags = {};
  };
  // Some rows turn on one detail. "--dir" is enough because --drop differs at the second letter.
  // In "--ad 1:234/5 -Cd NNyy" an option stands between the ADDRESS and its FLAGS. "--" lets FLAGS
  // begin with a dash: "-nnn" after it arrives as a plain word, where without it getopt_long would
  // read letters.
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
    // Comes after the parse so that a failing row shows the parser's complaint beside its
    // arguments; `wrong` has no expectation of its own here.
    SCOPED_TRACE(testing::PrintToString(c.args) + ": " + line.wrong);
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.dir, c.dir);
    EXPECT_EQ(line.words, c.words);
    EXPECT_EQ(line.address, c.address);
    EXPECT_EQ(line.flags, c.flags);
  }
}

// The messages are compared whole, so rewording one in the parser or renaming an option in the
// table means changing the rows here.
TEST(CommandLineTest, WrongCommandLinesSayWhatIsWrongInOneLine) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view wrong;
  };
  // The rows reach the messages by different ways. "--add" alone is getopt_long's missing
  // argument, while "--add 1:2/3" is complete for getopt_long and fails only in Finish, for want
  // of FLAGS. In "-hx" the h is taken first, yet the x makes the whole line wrong. "INSTALL
  // --list" names INSTALL, because words are judged after the last option. "INSTALL " fails since
  // only leading blanks are dropped.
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
    // The expected message labels the row, as several rows share the same command.
    EXPECT_EQ(line.command, Command::kWrong) << c.wrong;
    EXPECT_EQ(line.wrong, c.wrong);
  }
  // getopt_long keeps its place between runs: each parse starts afresh.
  EXPECT_EQ(Parse({"--list"}).command, Command::kList);
}

// Covers --import, --recover and --nodelist: how their names combine with -C, and what is said
// when one is missing, repeated or out of place.
TEST(CommandLineTest, TheOptionsThatTakeAFile) {
  struct Case {
    std::vector<std::string_view> args;
    Command command;
    std::string file, nodelist, wrong;
  };
  // The place of -C decides the name: "-C d --import=nodes.txt" gives "d/nodes.txt", the other
  // order leaves "nodes.txt". A directory that already ends in a slash gets no second one, so "d/"
  // and "NODELIST.359" give "d/NODELIST.359". "-" stays standard input whatever the directory.
  // --nodelist may come before --check, because the pair is checked at the end.
  const Case cases[] = {
      {{"--import", "-"}, Command::kImport, "-", "", ""},
      // A relative name after -C is DIR's, as git -C reads it; before it, or absolute, as given.
      {{"-C", "d", "--import=nodes.txt"}, Command::kImport, "d/nodes.txt", "", ""},
      {{"-C", "d/", "--import", "-"}, Command::kImport, "-", "", ""},
      {{"--import=nodes.txt", "-C", "d"}, Command::kImport, "nodes.txt", "", ""},
      {{"-Cd", "--recover", "/srv/1224.FD"}, Command::kRecover, "/srv/1224.FD", "", ""},
      {{"-C", "d/", "--check", "--nodelist=NODELIST.359"},
       Command::kCheck,
       "",
       "d/NODELIST.359",
       ""},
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
    // Refused rows expect empty names even where one was read, as in "--recover a b": a wrong line
    // carries only its message.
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
  // Two messages are told apart. "--make --wait" has no argument at all, so getopt_long reports it
  // and the short form is used; an empty, negative or half-numeric argument does reach the number
  // check and gets the long form. "--wait=0" is accepted, as 0 is a value of its own and not a
  // sign that the option is missing.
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
    // The seconds count only on an accepted line; for a refused one the message is the whole
    // expectation.
    if (c.wrong.empty()) {
      EXPECT_EQ(line.wait_seconds, c.seconds);
    }
  }
}

// The text as the sysop reads it, written out here: a change to the table shows as a
// change of this text.
TEST(CommandLineTest, HelpIsTheUsageAsWritten) {
  // Descriptions start after 24 characters. "--edit ADDRESS FLAGS" with its indent of 2 takes 22
  // and leaves two blanks before its text; "-C DIR, --directory=DIR" takes 25 with the indent, so
  // its description begins on the next line.
  EXPECT_EQ(UsageText(),
            "Usage: talwick [-C DIR] [INSTALL]\n"
            "       talwick [-C DIR] --list | --make\n"
            "       talwick [-C DIR] --add ADDRESS FLAGS | --edit ADDRESS FLAGS\n"
            "       talwick [-C DIR] --drop ADDRESS\n"
            "       talwick [-C DIR] --import FILE | --recover ROUTE-FILE\n"
            "       talwick [-C DIR] --check [--nodelist FILE]\n"
            "       talwick --help | --version\n"
            "\n"
            "Without an option talwick runs full-screen on the terminal; INSTALL starts it\n"
            "with the set-up dialog. The options need no terminal and ask nothing:\n"
            "  -C DIR, --directory=DIR\n"
            "                        work on the files in DIR, not the current directory;\n"
            "                        a FILE named after it is read from DIR too\n"
            "  --list                print the nodes in list order: the address, a tab and\n"
            "                        the hold flags for schedules A to D\n"
            "  --make                write ROUTE.FD anew, as the menu's M does (no backup)\n"
            "  --add ADDRESS FLAGS   add a node unless the list has it in any letter case;\n"
            "                        then MMDD.FD keeps the old ROUTE.FD, a new one is made\n"
            "  --drop ADDRESS        drop every node of that address in any letter case;\n"
            "                        then the backup and a new ROUTE.FD\n"
            "  --edit ADDRESS FLAGS  set the hold flags of the node of that address, letter\n"
            "                        case as stored; then the backup and a new ROUTE.FD\n"
            "  --import FILE         merge the nodes of FILE (- for standard input), lines\n"
            "                        as --list prints them: a new node is appended, a node\n"
            "                        in the list gets the file's flags; one wrong line and\n"
            "                        nothing changes; then the backup and a new ROUTE.FD\n"
            "  --recover ROUTE-FILE  rebuild a lost NODE.DAT from ROUTE.FD or a dated\n"
            "                        backup MMDD.FD; never over an existing NODE.DAT\n"
            "  --check               change nothing; print what is wrong with TALWICK.CFG,\n"
            "                        NODE.DAT and ROUTE.FD, one line each (status 1 if any)\n"
            "  --nodelist FILE       with --check: also each node the FidoNet nodelist FILE\n"
            "                        lists as unknown, down, hold or private, or that is no\n"
            "                        FidoNet address (malformed); and a CRC that is wrong\n"
            "  --wait SECONDS        while another talwick changes the files, an option waits\n"
            "                        at most SECONDS (default 60, 0 for ever), then gives up\n"
            "  -h, --help            print this text\n"
            "  -V, --version         print the version\n"
            "Long options may be shortened to any unambiguous beginning; -- ends the options.\n"
            "ADDRESS is at most 16 characters, no control character among them, not\n"
            "starting with #; blanks around it are dropped, and a blank of another kind\n"
            "(a no-break space) at either end is refused. FLAGS is four characters, the\n"
            "hold answers for schedules A to D, each stored as given: N or n releases the\n"
            "node's mail in that schedule, anything else holds it.\n"
            "If any file cannot be written, --add, --drop, --edit and --import leave every\n"
            "file as it was.\n"
            "Exit status: 0 done, 1 refused or a file failed (one line on standard error\n"
            "says why), 2 a wrong command line. --check: 0 nothing found, 1 something\n"
            "found, 2 trouble (a file that cannot be read, a wrong command line).\n");
  EXPECT_TRUE(VersionText().starts_with("talwick ")) << VersionText();
  // The first newline is also the last character, so the text is exactly one finished line. An
  // empty text would pass this comparison, npos on both sides, but not the one before it.
  EXPECT_EQ(VersionText().find('\n'), VersionText().size() - 1);
}

// The bash completion's lists of options are the table's: a new option, or one whose
// shortest form changes, cannot be left out of it.
TEST(CommandLineTest, TheCompletionOffersTheTablesOptions) {
  // Read from the source tree at run time, so the test needs the sources where they were when it
  // was built.
  std::ifstream script(TALWICK_SOURCE_DIR "/packaging/talwick.bash-completion");
  // ASSERT ends the test here; going on with an unreadable script would only add misleading
  // failures about its lines.
  ASSERT_TRUE(script) << "no completion script";
  // The extra parentheses keep this from being parsed as the declaration of a function; the
  // default-made second iterator marks the end of the stream.
  std::string text((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
  // The newlines at both ends demand the whole line, so an option left over at the end of the
  // script's list fails as surely as one that is absent. The message prints the line the script
  // should have.
  EXPECT_NE(text.find("\n_talwick_options='" + CompletionWords() + "'\n"), std::string::npos)
      << "the line should be: _talwick_options='" << CompletionWords() << "'";
  EXPECT_NE(text.find("\n_talwick_arguments='" + CompletionArguments() + "'\n"), std::string::npos)
      << "the line should be: _talwick_arguments='" << CompletionArguments() << "'";
  // The shortest forms are those getopt_long takes: one character less is ambiguous.
  EXPECT_EQ(Parse({"--di", "d"}).dir, "d");
  // "--d" begins both --directory and --drop; one more letter, "--di" or "--dr", settles which.
  // Another option starting with either pair would lengthen the shortest form and fail here.
  EXPECT_EQ(Parse({"--d", "d"}).command, Command::kWrong);
  EXPECT_EQ(Parse({"--dr", "1:2/3"}).command, Command::kDrop);
}

}  // namespace
}  // namespace talwick
