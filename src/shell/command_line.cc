#include "shell/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "base/text.h"

namespace talwick {
namespace {

// What follows an option on the command line.
enum class Takes {
  kNothing,
  kDirectory,        // -C: its argument
  kAddress,          // its argument
  kAddressAndFlags,  // its argument, then the next word
  kFile,             // its argument
  kNodelist,         // --nodelist of --check: its argument
  kSeconds,          // --wait: its argument
};

struct Option {
  const char* name;  // the long name, without "--"
  char letter;       // the short name, or 0
  Command command;   // kFullScreen for -C and --nodelist, which only say where
  Takes takes;
};

// Every option. A new one is an entry here, its lines in UsageText and its case in
// RunOption.
constexpr Option kOptions[] = {
    {"directory", 'C', Command::kFullScreen, Takes::kDirectory},
    {"help", 'h', Command::kHelp, Takes::kNothing},
    {"version", 'V', Command::kVersion, Takes::kNothing},
    {"list", 0, Command::kList, Takes::kNothing},
    {"make", 0, Command::kMake, Takes::kNothing},
    {"add", 0, Command::kAdd, Takes::kAddressAndFlags},
    {"drop", 0, Command::kDrop, Takes::kAddress},
    {"edit", 0, Command::kEdit, Takes::kAddressAndFlags},
    {"import", 0, Command::kImport, Takes::kFile},
    {"recover", 0, Command::kRecover, Takes::kFile},
    {"check", 0, Command::kCheck, Takes::kNothing},
    {"nodelist", 0, Command::kFullScreen, Takes::kNodelist},
    {"wait", 0, Command::kFullScreen, Takes::kSeconds},
};

// What getopt_long returns for an option: its letter, or a number past every letter.
int Key(const Option& option) {
  return option.letter != 0 ? option.letter : 256 + static_cast<int>(&option - kOptions);
}

const Option* OptionOfKey(int key) {
  for (const Option& option : kOptions) {
    if (Key(option) == key) return &option;
  }
  return nullptr;
}

std::string Spelt(const Option& option) {
  if (option.takes == Takes::kDirectory) return "-C";
  return "--" + std::string(option.name);
}

CommandLine Wrong(std::string reason) {
  CommandLine line;
  line.command = Command::kWrong;
  line.wrong = std::move(reason);
  return line;
}

// A long option getopt_long could not take: no name begins so, or several do.
std::string UnknownLongOption(std::string_view word) {
  std::string_view name = word.substr(2, word.find('=') - 2);
  std::string candidates;
  int matches = 0;
  for (const Option& option : kOptions) {
    if (std::string_view(option.name).starts_with(name)) {
      candidates += (matches++ == 0 ? "" : ", ") + ("--" + std::string(option.name));
    }
  }
  std::string quoted = "'--" + std::string(name) + "'";
  if (matches > 1) return "option " + quoted + " is ambiguous: " + candidates;
  return "unknown option " + quoted;
}

std::string NeedsArgument(const Option& option) {
  switch (option.takes) {
    case Takes::kDirectory:
      return "-C needs a directory";
    case Takes::kAddress:
      return Spelt(option) + " needs an ADDRESS";
    case Takes::kFile:
      return Spelt(option) +
             (option.command == Command::kRecover ? " needs a ROUTE-FILE" : " needs a FILE");
    case Takes::kNodelist:
      return "--nodelist needs a FILE";
    case Takes::kSeconds:
      return "--wait needs SECONDS";
    default:
      return Spelt(option) + " needs an ADDRESS and FLAGS";
  }
}

// The arguments as getopt_long wants them, with the program's name in front.
class ArgumentVector {
 public:
  explicit ArgumentVector(std::span<const std::string_view> args) {
    words_.emplace_back("talwick");
    words_.insert(words_.end(), args.begin(), args.end());
    for (std::string& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  std::vector<option> longs;
  // "-": the other words come back in order, as key 1, whatever POSIXLY_CORRECT says;
  // ":": a missing argument is told apart from an unknown option.
  std::string shorts = "-:";
  for (const Option& entry : kOptions) {
    bool argument = entry.takes != Takes::kNothing;
    longs.push_back({entry.name, argument ? required_argument : no_argument, nullptr, Key(entry)});
    if (entry.letter != 0) shorts += std::string(1, entry.letter) + (argument ? ":" : "");
  }
  longs.push_back({nullptr, 0, nullptr, 0});

  ArgumentVector vector(args);
  char** argv = vector.argv();
  CommandLine line;
  const Option* command = nullptr;
  bool flags_wanted = false;  // the next word is the FLAGS of --add or --edit
  std::vector<std::string> words;
  auto take_word = [&](const char* word) {
    if (flags_wanted) {
      line.flags = word;
      flags_wanted = false;
    } else {
      words.emplace_back(word);
    }
  };

  opterr = 0;  // the messages are ours
  optind = 0;  // a parse from the start, however often it runs
  for (int key;
       (key = ::getopt_long(vector.argc(), argv, shorts.c_str(), longs.data(), nullptr)) != -1;) {
    if (key == 1) {
      take_word(optarg);
      continue;
    }
    if (key == ':') return Wrong(NeedsArgument(*OptionOfKey(optopt)));
    if (key == '?') {
      if (optopt == 0) return Wrong(UnknownLongOption(argv[optind - 1]));
      if (const Option* option = OptionOfKey(optopt)) {
        return Wrong(Spelt(*option) + " takes no argument");
      }
      return Wrong("unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'");
    }
    const Option& option = *OptionOfKey(key);
    if (option.takes == Takes::kDirectory) {
      if (!line.dir.empty()) return Wrong("-C comes once");
      if (*optarg == '\0') return Wrong("-C needs a directory");
      line.dir = optarg;
      continue;
    }
    if (option.takes == Takes::kNodelist) {
      if (!line.nodelist.empty()) return Wrong("--nodelist comes once");
      if (*optarg == '\0') return Wrong("--nodelist needs a FILE");
      line.nodelist = optarg;
      continue;
    }
    if (option.takes == Takes::kSeconds) {
      if (line.wait_given) return Wrong("--wait comes once");
      std::string_view text(optarg);
      int seconds = 0;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
      if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < 0) {
        return Wrong("--wait needs SECONDS, a whole number from 0 (0 waits for ever)");
      }
      line.wait_seconds = seconds;
      line.wait_given = true;
      continue;
    }
    if (command != nullptr) {
      return Wrong(Spelt(*command) + " and " + Spelt(option) + " cannot go together");
    }
    command = &option;
    line.command = option.command;
    if (option.takes == Takes::kFile) {
      line.file = optarg;
    } else if (option.takes != Takes::kNothing) {
      line.address = optarg;
    }
    flags_wanted = option.takes == Takes::kAddressAndFlags;
  }
  for (; optind < vector.argc(); ++optind) take_word(argv[optind]);  // after "--"

  if (flags_wanted) return Wrong(Spelt(*command) + " needs FLAGS after the ADDRESS");
  if (!line.nodelist.empty() && line.command != Command::kCheck) {
    return Wrong("--nodelist goes with --check");
  }
  // As the full-screen program compares it: leading blanks dropped, any letter case.
  auto is_install = [](std::string_view word) {
    word.remove_prefix(std::min(word.find_first_not_of(' '), word.size()));
    return SameIgnoringCase(word, "INSTALL");
  };
  bool install = command == nullptr && words.size() == 1 && is_install(words[0]);
  if (install) {
    line.words = words[0];
  } else if (!words.empty()) {
    return Wrong("unexpected word '" + words[0] + "'");
  }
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
         "with the set-up dialog. The options need no terminal and ask nothing:\n"
         "  -C DIR, --directory=DIR\n"
         "                        work on the files in DIR, not the current directory\n"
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
         "ADDRESS is at most 16 characters, no control character among them; blanks\n"
         "around it are dropped. FLAGS is four characters, the hold answers for\n"
         "schedules A to D, each stored as given: N or n releases the node's mail in\n"
         "that schedule, anything else holds it.\n"
         "If any file cannot be written, --add, --drop, --edit and --import leave every\n"
         "file as it was.\n"
         "Exit status: 0 done, 1 refused or a file failed (one line on standard error\n"
         "says why) or --check found something, 2 a wrong command line.\n";
}

std::string VersionText() { return "talwick " TALWICK_VERSION "\n"; }

}  // namespace talwick
