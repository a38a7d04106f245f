/*
 * Holds a constant table of option descriptions and derives text from it: the usage's option
 * lines, the name a message gives an option, and two strings for shell completion. Each function
 * walks the table from its first entry to its last, so the order of entries is the order of the
 * output. Nothing here changes at run time, and the functions may be called in any order.
 */
#include "shell/option_table.h"

#include <algorithm>

namespace talwick {
namespace {

// A letter of 0 means no short form. Help text breaks its lines with "\n" but does not end in one,
// since OptionsHelp adds the last line end itself; its lines are indented by 24, which leaves 56
// characters on an 80-column screen.
constexpr Option kOptions[] = {
    {"directory", 'C', Command::kFullScreen, Takes::kDirectory, "DIR",
     "work on the files in DIR, not the current directory;\n"
     "a FILE named after it is read from DIR too"},
    {"list", 0, Command::kList, Takes::kNothing, "",
     "print the nodes in list order: the address, a tab and\n"
     "the hold flags for schedules A to D"},
    {"make", 0, Command::kMake, Takes::kNothing, "",
     "write ROUTE.FD anew, as the menu's M does (no backup)"},
    {"add", 0, Command::kAdd, Takes::kAddressAndFlags, "ADDRESS FLAGS",
     "add a node unless the list has it in any letter case;\n"
     "then MMDD.FD keeps the old ROUTE.FD, a new one is made"},
    {"drop", 0, Command::kDrop, Takes::kAddress, "ADDRESS",
     "drop every node of that address in any letter case;\n"
     "then the backup and a new ROUTE.FD"},
    {"edit", 0, Command::kEdit, Takes::kAddressAndFlags, "ADDRESS FLAGS",
     "set the hold flags of the node of that address, letter\n"
     "case as stored; then the backup and a new ROUTE.FD"},
    {"import", 0, Command::kImport, Takes::kFile, "FILE",
     "merge the nodes of FILE (- for standard input), lines\n"
     "as --list prints them: a new node is appended, a node\n"
     "in the list gets the file's flags; one wrong line and\n"
     "nothing changes; then the backup and a new ROUTE.FD"},
    {"recover", 0, Command::kRecover, Takes::kFile, "ROUTE-FILE",
     "rebuild a lost NODE.DAT from ROUTE.FD or a dated\n"
     "backup MMDD.FD; never over an existing NODE.DAT"},
    {"check", 0, Command::kCheck, Takes::kNothing, "",
     "change nothing; print what is wrong with TALWICK.CFG,\n"
     "NODE.DAT and ROUTE.FD, one line each (status 1 if any)"},
    {"nodelist", 0, Command::kFullScreen, Takes::kNodelist, "FILE",
     "with --check: also each node the FidoNet nodelist FILE\n"
     "lists as unknown, down, hold or private, or that is no\n"
     "FidoNet address (malformed); and a CRC that is wrong"},
    {"wait", 0, Command::kFullScreen, Takes::kSeconds, "SECONDS",
     "while another talwick changes the files, an option waits\n"
     "at most SECONDS (default 60, 0 for ever), then gives up"},
    {"help", 'h', Command::kHelp, Takes::kNothing, "", "print this text"},
    {"version", 'V', Command::kVersion, Takes::kNothing, "", "print the version"},
};

// Where the help of each option starts.
constexpr size_t kHelpColumn = 24;

// Gives "-C DIR, --directory=DIR" with a letter and an argument, "-h, --help" with a letter alone,
// and "--drop ADDRESS" with no letter.
std::string Spellings(const Option& option) {
  std::string argument = option.argument.empty() ? "" : std::string(option.argument);
  std::string spelt;
  if (option.letter != 0) {
    spelt = std::string("-") + option.letter + (argument.empty() ? "" : " " + argument) + ", ";
  }
  spelt += "--" + std::string(option.name);
  if (!argument.empty()) spelt += (option.letter != 0 ? "=" : " ") + argument;
  return spelt;
}

// The fewest characters of "--name" that getopt_long takes for no other option.
size_t Shortest(const Option& option) {
  // Two dashes and one character, enough when no other name starts with the same letter.
  size_t shortest = 3;
  for (const Option& other : kOptions) {
    if (&other == &option) continue;
    size_t common = 0;
    while (common < option.name.size() && common < other.name.size() &&
           option.name[common] == other.name[common]) {
      ++common;
    }
    // The dashes, the shared beginning and the first character that differs: "drop" and
    // "directory" share "d", so both need 1 + 3 = 4, as in "--dr". A name that was the whole
    // beginning of another would get a count one past its own length.
    shortest = std::max(shortest, common + 3);
  }
  return shortest;
}

// What the completion offers for the option's argument: a new address and a number are
// the sysop's.
const char* CompletedAs(const Option& option) {
  switch (option.takes) {
    case Takes::kDirectory:
      return "dir";
    case Takes::kAddress:
    case Takes::kAddressAndFlags:
      return option.command == Command::kAdd ? "new" : "address";
    case Takes::kSeconds:
      return "number";
    default:
      // Reached for kFile and kNodelist; CompletionArguments passes over kNothing before it asks.
      return "file";
  }
}

}  // namespace

// The span stays valid for the whole run, as the table is static.
std::span<const Option> Options() { return kOptions; }

std::string Spelt(const Option& option) {
  if (option.letter != 0 && option.takes == Takes::kDirectory) return "-C";
  return "--" + std::string(option.name);
}

std::string OptionsHelp() {
  std::string text;
  for (const Option& option : kOptions) {
    std::string line = "  " + Spellings(option);
    // Keeps at least two blanks before the help: "  --edit ADDRESS FLAGS" is 22 characters and
    // just fits, while the 25 of "  -C DIR, --directory=DIR" send the help to a line of its own.
    line += line.size() + 2 > kHelpColumn ? "\n" + std::string(kHelpColumn, ' ')
                                          : std::string(kHelpColumn - line.size(), ' ');
    std::string_view help = option.help;
    // Each turn moves one finished line over and indents the next; what remains after the last
    // "\n" is added below the loop.
    for (size_t end; (end = help.find('\n')) != std::string_view::npos;) {
      line += std::string(help.substr(0, end)) + "\n" + std::string(kHelpColumn, ' ');
      help.remove_prefix(end + 1);
    }
    text += line + std::string(help) + "\n";
  }
  return text;
}

std::string CompletionWords() {
  std::string words;
  for (const Option& option : kOptions) {
    if (!words.empty()) words += ' ';
    if (option.letter != 0) words += std::string("-") + option.letter + " ";
    words += "--" + std::string(option.name);
    if (option.letter != 0 && option.takes != Takes::kNothing) words += '=';
  }
  return words;
}

std::string CompletionArguments() {
  std::string text;
  for (const Option& option : kOptions) {
    if (option.takes == Takes::kNothing) continue;
    if (!text.empty()) text += ' ';
    // Blanks part the entries and colons their fields, so a name may hold neither. The table's
    // first entry gives "--directory:4:dir".
    text += "--" + std::string(option.name) + ":" + std::to_string(Shortest(option)) + ":" +
            CompletedAs(option);
  }
  return text;
}

}  // namespace talwick
