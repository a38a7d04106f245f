// The command-line options for scripts and cron: no terminal, no question, an exit status.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/system_disk.h"
#include "route/node_and_route.h"
#include "shell/command_line.h"
#include "shell/locale_text.h"

namespace talwick {

// What an option printed, and its exit status: 0 done, 1 refused or a file failed, 2 a
// wrong command line (--check: 0 nothing found, 1 findings, 2 trouble).
struct OptionOutcome {
  int status = 0;
  std::string out;
  std::string err;
};

// Where standard output goes: a terminal is shown no control character of the files.
enum class Output { kPipe, kTerminal };

// One line for standard error: the program's name and `text`, whose control characters
// are shown as escapes (LocaleText::Shown): every message goes out through here.
std::string MessageLine(std::string_view text, const LocaleText& locale);

// The directory of -C (the current one when empty) made absolute, so that every message
// names its files in a way the sysop can find them from anywhere.
std::filesystem::path WhereFilesAre(const std::string& dir);

// Opens the directory of -C (the current one when none) into `disk`, named in messages as
// WhereFilesAre names it. RuntimeFailure, naming the directory, when it is not there, not
// a directory or cannot be read; UntrustedLink for a link on the way the rule does not
// follow.
void OpenProgramDirectory(std::optional<SystemDisk>& disk, const CommandLine& line);

// Runs any command but kFullScreen, on the files in line.dir (or the current directory).
// A failing file ends it with one line on `err` naming the file and the reason. The
// directory is opened once, at the start, and every file reached from it. What the files
// hold goes to `out` byte for byte into a pipe, and with its control characters as
// escapes to a terminal.
OptionOutcome RunOption(const CommandLine& line, const LocaleText& locale, const Clock& clock,
                        Output output);

}  // namespace talwick
