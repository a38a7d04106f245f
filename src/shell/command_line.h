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
  // kFullScreen: the words after -C DIR, joined by blanks.
  std::string words;
  // --add, --drop and --edit: as given, in the locale's character set.
  std::string address;
  std::string flags;
  // --import and --recover: the file as given ("-" for standard input to --import).
  std::string file;
  // --check --nodelist FILE: the FidoNet nodelist; empty without it.
  std::string nodelist;
  // kWrong: what is wrong, for the line above the usage.
  std::string wrong;
};

// `args` are the arguments after the program name. Options begin with "--"; -C DIR may
// come first. A command line whose first word (after -C DIR) is no option is the
// full-screen program's, whatever it says.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// What --help prints, and the usage after a wrong command line.
std::string UsageText();
// What --version prints.
std::string VersionText();

}  // namespace talwick
