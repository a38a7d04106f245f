#include "shell/command_line.h"

#include <algorithm>
#include <iterator>

namespace talwick {
namespace {

struct Option {
  std::string_view name;
  Command command;
  size_t arguments;
  std::string_view usage;  // the words after the option, for a wrong count
};

constexpr Option kOptions[] = {
    {"--help", Command::kHelp, 0, ""},
    {"--version", Command::kVersion, 0, ""},
    {"--list", Command::kList, 0, ""},
    {"--make", Command::kMake, 0, ""},
    {"--add", Command::kAdd, 2, "ADDRESS FLAGS"},
    {"--drop", Command::kDrop, 1, "ADDRESS"},
    {"--edit", Command::kEdit, 2, "ADDRESS FLAGS"},
    {"--import", Command::kImport, 1, "FILE"},
    {"--recover", Command::kRecover, 1, "ROUTE-FILE"},
    {"--check", Command::kCheck, 0, ""},
};

CommandLine Wrong(std::string reason) {
  CommandLine line;
  line.command = Command::kWrong;
  line.wrong = std::move(reason);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  if (!args.empty() && args.front() == "-C") {
    if (args.size() < 2 || args[1].empty()) return Wrong("-C needs a directory");
    line.dir = args[1];
    args = args.subspan(2);
  }
  if (args.empty() || !args.front().starts_with("--")) {
    if (!args.empty() && args.front() == "-C") return Wrong("-C comes once, before the command");
    for (std::string_view word : args) {
      if (!line.words.empty()) line.words += ' ';
      line.words += word;
    }
    return line;
  }

  std::string_view name = args.front();
  const Option* option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                      [&](const Option& o) { return o.name == name; });
  if (option == std::end(kOptions)) return Wrong("unknown option " + std::string(name));
  std::span<const std::string_view> rest = args.subspan(1);
  if (option->command == Command::kCheck && !rest.empty()) {
    if (rest.size() != 2 || rest[0] != "--nodelist") return Wrong("--check takes --nodelist FILE");
    line.command = Command::kCheck;
    line.nodelist = rest[1];
    return line;
  }
  if (rest.size() != option->arguments) {
    std::string wanted =
        option->arguments == 0 ? " takes nothing after it" : " takes " + std::string(option->usage);
    return Wrong(std::string(name) + wanted);
  }
  line.command = option->command;
  if (option->command == Command::kImport || option->command == Command::kRecover) {
    line.file = rest[0];
    return line;
  }
  if (option->arguments >= 1) line.address = rest[0];
  if (option->arguments >= 2) line.flags = rest[1];
  return line;
}

std::string UsageText() {
  return "Usage: talwick [-C DIR] [INSTALL]\n"
         "       talwick [-C DIR] --list | --make\n"
         "       talwick [-C DIR] --add ADDRESS FLAGS | --edit ADDRESS FLAGS\n"
         "       talwick [-C DIR] --drop ADDRESS\n"
         "       talwick [-C DIR] --import FILE | --recover ROUTE-FILE\n"
         "       talwick [-C DIR] --check [--nodelist FILE]\n"
         "       talwick --help | --version\n"
         "\n"
         "Without an option talwick runs full-screen on the terminal; INSTALL starts it\n"
         "with the set-up dialog. The options need no terminal and wait for nothing:\n"
         "  -C DIR                work on the files in DIR, not the current directory\n"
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
         "  --help                print this text\n"
         "  --version             print the version\n"
         "FLAGS is four characters, the hold answers for schedules A to D, each stored as\n"
         "given: N or n releases the node's mail in that schedule, anything else holds it.\n"
         "Exit status: 0 done, 1 refused or a file failed (one line on standard error\n"
         "says why) or --check found something, 2 a wrong command line.\n";
}

std::string VersionText() { return "talwick " TALWICK_VERSION "\n"; }

}  // namespace talwick
