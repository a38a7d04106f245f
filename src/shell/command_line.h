// The command line: an option for scripts, or the words the full-screen program takes.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace talwick {

enum class Command {
  kFullScreen,  // no option: the menu, or the set-up dialog first for INSTALL
  kHelp,
  kVersion,
  kList,
  kMake,
  kAdd,
  kDrop,
  kEdit,
  kImport,
  kRecover,
  kCheck,
  kWrong,  // a command line that asks for nothing this program does
};

struct CommandLine {
  Command command = Command::kFullScreen;
  // -C DIR: where the files are; empty for the current directory.
  std::string dir;
  // kFullScreen: "INSTALL" as given (any letter case), or empty.
  std::string words;
  // --add, --drop and --edit: as given, in the locale's character set.
  std::string address;
  std::string flags;
  // --import and --recover: the file as given ("-" for standard input to --import).
  std::string file;
  // --check --nodelist FILE: the FidoNet nodelist; empty without it.
  std::string nodelist;
  // --wait SECONDS: how long an option waits for another talwick's lock; 0 for ever.
  int wait_seconds = 60;
  bool wait_given = false;
  // kWrong: what is wrong, in one line.
  std::string wrong;
};

// `args` are the arguments after the program name, parsed as getopt_long parses them:
// options anywhere, glued or apart (-CDIR, --directory=DIR), unambiguous abbreviations of
// the long names, "--" ends the options. Every word that begins with "-" is an option or
// makes the command line wrong; the only word besides the options' is INSTALL.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// What --help prints.
std::string UsageText();
// The line after what is wrong with a command line.
inline constexpr std::string_view kTryHelp = "Try 'talwick --help' for more information.\n";
// What --version prints.
std::string VersionText();

}  // namespace talwick
