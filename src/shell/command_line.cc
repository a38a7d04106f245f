/*
 * Turns the program's arguments into one CommandLine, leaving the splitting of words and options
 * to getopt_long. ParseCommandLine builds getopt_long's tables from the option table, copies the
 * arguments into an argv, and hands each result to a Reading, which gathers the values. The first
 * complaint ends the parse; rules that need the whole line, such as FLAGS after an ADDRESS, wait
 * for Finish. The parse works through getopt's process-wide variables, so two parses must not run
 * at the same time.
 */
#include "shell/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "base/text.h"
#include "shell/option_table.h"

namespace talwick {
namespace {

// What getopt_long returns for an option: its letter, or a number past every letter.
int Key(const Option& option) {
  // `option` must be an element of the table itself, not a copy, since its position is taken from
  // its address: the entry at index 2 without a letter gets 258.
  return option.letter != 0 ? option.letter : 256 + static_cast<int>(&option - Options().data());
}

// Null when no option has the key, which is how Unknown tells a letter outside the table from an
// option given an unwanted argument.
const Option* OptionOfKey(int key) {
  for (const Option& option : Options()) {
    if (Key(option) == key) return &option;
  }
  return nullptr;
}

// getopt_long's tables, made from the options'.
struct GetoptTables {
  GetoptTables() {
    for (const Option& entry : Options()) {
      bool argument = entry.takes != Takes::kNothing;
      names.emplace_back(entry.name);
      if (entry.letter != 0) shorts += std::string(1, entry.letter) + (argument ? ":" : "");
    }
    // A second loop, because `names` must be complete first: growing the vector moves its strings,
    // and the c_str() pointers kept in `longs` would dangle.
    for (size_t i = 0; i < names.size(); ++i) {
      bool argument = Options()[i].takes != Takes::kNothing;
      longs.push_back({names[i].c_str(), argument ? required_argument : no_argument, nullptr,
                       Key(Options()[i])});
    }
    // getopt_long finds the end of the table by this all-zero entry.
    longs.push_back({nullptr, 0, nullptr, 0});
  }
  std::vector<std::string> names;
  std::vector<option> longs;
  // "-": the other words come back in order, as key 1, whatever POSIXLY_CORRECT says;
  // ":": a missing argument is told apart from an unknown option.
  std::string shorts = "-:";
};

// A long option getopt_long could not take: no name begins so, or several do.
std::string UnknownLongOption(std::string_view word) {
  // Without '=' the count is npos - 2, which substr cuts to the end of the word: both "--d" and
  // "--d=x" give "d".
  std::string_view name = word.substr(2, word.find('=') - 2);
  std::string candidates;
  int matches = 0;
  for (const Option& option : Options()) {
    if (option.name.starts_with(name)) {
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
    case Takes::kAddressAndFlags:
      return Spelt(option) + " needs an ADDRESS and FLAGS";
    case Takes::kSeconds:
      return Spelt(option) + " needs SECONDS";
    // Apart from the default only for the article: "an ADDRESS", but "a FILE".
    case Takes::kAddress:
      return Spelt(option) + " needs an " + std::string(option.argument);
    default:
      return Spelt(option) + " needs a " + std::string(option.argument);
  }
}

// What getopt_long's '?' stands for.
std::string Unknown(int optopt, const char* word) {
  // getopt_long leaves 0 in optopt for a long name that is unknown or ambiguous; for an unwanted
  // argument it leaves the option's key, for an unknown letter the letter.
  if (optopt == 0) return UnknownLongOption(word);
  if (const Option* option = OptionOfKey(optopt)) return Spelt(*option) + " takes no argument";
  return "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'";
}

// The arguments as getopt_long wants them, with the program's name in front.
class ArgumentVector {
 public:
  explicit ArgumentVector(std::span<const std::string_view> args) {
    words_.emplace_back("talwick");
    words_.insert(words_.end(), args.begin(), args.end());
    // Only after the last insertion, as the pointers lead into words_. The copies also give
    // getopt_long the terminating zero and the writable characters that a string_view does not
    // promise.
    for (std::string& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

// The command line as its words come; the first thing wrong ends it.
class Reading {
 public:
  // Takes an option and its argument; what is wrong, or empty.
  std::string TakeOption(const Option& option, const char* argument) {
    // Options handled in this switch return early and so go with any command; the rest are
    // commands, of which a line has one.
    switch (option.takes) {
      case Takes::kDirectory:
        return Once(line_.dir, option, argument);
      case Takes::kNodelist:
        return Once(line_.nodelist, option, argument);
      case Takes::kSeconds:
        return Seconds(option, argument);
      default:
        break;
    }
    // The same command twice is refused as well: "--list --list" ends here.
    if (command_ != nullptr) {
      return Spelt(*command_) + " and " + Spelt(option) + " cannot go together";
    }
    command_ = &option;
    line_.command = option.command;
    if (option.takes == Takes::kFile) {
      // Uses the directory read so far, so a -C that comes later does not change the name.
      line_.file = InDirectory(argument);
    } else if (option.takes != Takes::kNothing) {
      line_.address = argument;
    }
    flags_wanted_ = option.takes == Takes::kAddressAndFlags;
    return {};
  }

  void TakeWord(const char* word) {
    // The wait for FLAGS outlasts options in between: in "--add 1:234/5 -Cd NNyy" the -C leaves
    // flags_wanted_ set and NNyy still lands here.
    if (flags_wanted_) {
      line_.flags = word;
      flags_wanted_ = false;
    } else {
      words_.emplace_back(word);
    }
  }

  // After the last word: the command line, or what is wrong with it.
  CommandLine Finish() {
    // command_ is not null here, since flags_wanted_ is set only together with it.
    if (flags_wanted_) return Wrong(Spelt(*command_) + " needs FLAGS after the ADDRESS");
    if (!line_.nodelist.empty() && line_.command != Command::kCheck) {
      return Wrong("--nodelist goes with --check");
    }
    if (command_ == nullptr && words_.size() == 1 && IsInstall(words_[0])) {
      line_.words = words_[0];
    } else if (!words_.empty()) {
      return Wrong("unexpected word '" + words_[0] + "'");
    }
    return line_;
  }

  // Starts from a fresh CommandLine, so nothing read before the mistake, such as the directory,
  // reaches the caller.
  static CommandLine Wrong(std::string reason) {
    CommandLine line;
    line.command = Command::kWrong;
    line.wrong = std::move(reason);
    return line;
  }

 private:
  std::string Seconds(const Option& option, std::string_view text) {
    // wait_given marks the repeat, because no value could: 0 and the default 60 are both valid
    // waits.
    if (line_.wait_given) return Spelt(option) + " comes once";
    int seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // from_chars stops at the first character it cannot use, so "5s" parses as 5 but ends early;
    // "-1" parses whole and falls to the sign test; a number too large for int sets `error`.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < 0) {
      return Spelt(option) + " needs SECONDS, a whole number from 0 (0 waits for ever)";
    }
    line_.wait_seconds = seconds;
    line_.wait_given = true;
    return {};
  }

  // An empty `value` means "not given yet", so an empty argument has to be refused or a repeat
  // would go unnoticed.
  std::string Once(std::string& value, const Option& option, const char* argument) {
    if (!value.empty()) return Spelt(option) + " comes once";
    if (*argument == '\0') return NeedsArgument(option);
    value = option.takes == Takes::kNodelist ? InDirectory(argument) : argument;
    return {};
  }

  // A relative FILE given after -C is DIR's, as if the program had started there.
  std::string InDirectory(const char* file) const {
    std::string name = file;
    // The empty tests also guard front() here and back() below.
    if (line_.dir.empty() || name.empty() || name == "-" || name.front() == '/') return name;
    return line_.dir + (line_.dir.back() == '/' ? "" : "/") + name;
  }

  // As the full-screen program compares it: leading blanks dropped, any letter case.
  static bool IsInstall(std::string_view word) {
    // For a word of blanks only, find_first_not_of gives npos; min cuts that to the size, as
    // remove_prefix may not go past the end.
    word.remove_prefix(std::min(word.find_first_not_of(' '), word.size()));
    return SameIgnoringCase(word, "INSTALL");
  }

  CommandLine line_;
  const Option* command_ = nullptr;
  bool flags_wanted_ = false;  // the next word is the FLAGS of --add or --edit
  // Judged only in Finish, so a wrong option anywhere is reported before a stray word.
  std::vector<std::string> words_;
};

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  const GetoptTables tables;
  ArgumentVector vector(args);
  char** argv = vector.argv();
  Reading reading;
  opterr = 0;  // the messages are ours
  optind = 0;  // a parse from the start, however often it runs
  for (int key; (key = ::getopt_long(vector.argc(), argv, tables.shorts.c_str(),
                                     tables.longs.data(), nullptr)) != -1;) {
    std::string wrong;
    if (key == 1) {
      reading.TakeWord(optarg);
    } else if (key == ':') {
      wrong = NeedsArgument(*OptionOfKey(optopt));
    } else if (key == '?') {
      // The word matters only for a long option, and optind has by then moved past it; inside a
      // group of letters it may not have, but Unknown does not read the word then.
      wrong = Unknown(optopt, argv[optind - 1]);
    } else {
      // optarg is null for an option without argument; TakeOption does not touch it in that case.
      wrong = reading.TakeOption(*OptionOfKey(key), optarg);
    }
    if (!wrong.empty()) return Reading::Wrong(std::move(wrong));
  }
  for (; optind < vector.argc(); ++optind) reading.TakeWord(argv[optind]);  // after "--"
  return reading.Finish();
}

// The synopsis and closing notes are written by hand, while the option list comes from the table:
// a new command needs its synopsis line added here.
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
         "with the set-up dialog. The options need no terminal and ask nothing:\n" +
         OptionsHelp() +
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
         "found, 2 trouble (a file that cannot be read, a wrong command line).\n";
}

std::string VersionText() { return "talwick " TALWICK_VERSION "\n"; }

}  // namespace talwick
