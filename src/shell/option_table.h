// The options, in one table: getopt_long's table, the usage text and the bash
// completion's list of options are all made from it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/command_line.h"

namespace talwick {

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
  std::string_view name;  // the long name, without "--"
  char letter;            // the short name, or 0
  Command command;        // kFullScreen for -C and --nodelist, which only say where
  Takes takes;
  std::string_view argument;  // what the usage calls what follows it
  std::string_view help;      // its lines in the usage, without their indent
};

// Every option, in the usage's order. A new one is an entry here and its case in
// RunOption.
std::span<const Option> Options();

// The option's name as messages spell it: -C, else --name.
std::string Spelt(const Option& option);

// The usage's lines of the options: each option as it may be spelt, and its help.
std::string OptionsHelp();

// The words the bash completion offers after "-", in the table's order: "-X" and
// "--name", "--name=" for an option of a letter and an argument.
std::string CompletionWords();
// For each option that takes the next word: "--name:N:what", N the fewest characters
// getopt_long takes for it, what one of dir, file, address (of the list), new (an
// address the sysop types) and number.
std::string CompletionArguments();

}  // namespace talwick
