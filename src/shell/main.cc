// talwick: keeps the node list and writes the mailer's route file.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/disk.h"
#include "base/runtime_failure.h"
#include "console/console.h"
#include "console/terminal_capabilities.h"
#include "console/tty_terminal.h"
#include "shell/command_line.h"
#include "shell/menu.h"
#include "shell/options.h"

namespace {

void Say(const std::string& message) { std::fputs(message.c_str(), stderr); }

// Writes what an option printed; a standard output that cannot take it is a failure too.
int Report(const talwick::OptionOutcome& outcome, const talwick::LocaleText& locale) {
  std::fwrite(outcome.err.data(), 1, outcome.err.size(), stderr);
  if (std::fwrite(outcome.out.data(), 1, outcome.out.size(), stdout) != outcome.out.size() ||
      std::fflush(stdout) != 0) {
    Say(talwick::MessageLine(std::string("standard output: ") + std::strerror(errno), locale));
    return outcome.status == 0 ? 1 : outcome.status;
  }
  return outcome.status;
}

// Raw keys in and screen updates out both need the terminal; touch no file without it.
bool StandardStreamsAreTerminals(const talwick::LocaleText& locale) {
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) return true;
  Say(talwick::MessageLine("standard input and output must be a terminal", locale));
  return false;
}

bool ShowsScreens(const talwick::TerminalCapabilities& caps, const talwick::LocaleText& locale) {
  if (caps.shows_screens) return true;
  const char* term = std::getenv("TERM");
  Say(talwick::MessageLine("TERM=" + std::string(term ? term : "") +
                               " cannot show talwick's screens; use an ANSI terminal, or the "
                               "options (talwick --help)",
                           locale));
  return false;
}

// The directory is opened once; every change to its files goes through this disk. One
// that cannot be read is told of here, naming it, rather than in the trap. False, the
// reason told, when it cannot be opened or entered.
bool EnterProgramDirectory(std::optional<talwick::SystemDisk>& disk,
                           const talwick::CommandLine& line, const talwick::LocaleText& locale) {
  using namespace talwick;
  try {
    OpenProgramDirectory(disk, line);
  } catch (const RuntimeFailure& failure) {
    Say(MessageLine(failure.what(), locale));
    return false;
  }
  // The working directory is the one opened (not its path looked up again): the viewer
  // reads its route file there.
  if (::fchdir(disk->fd()) != 0) {
    Say(MessageLine(
        "cannot enter the directory " + disk->where().string() + ": " + std::strerror(errno),
        locale));
    return false;
  }
  // The full-screen program works in the directory: its messages name "./NODE.DAT".
  disk->ShowAs(".");
  return true;
}

// The directory the talwick executable is in; empty when it cannot be told.
std::filesystem::path InstallDirectory() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path();
}

// The menu and its dialogs on the terminal, after the character set is probed; the
// terminal given back at the end. The exit status.
int RunFullScreen(const talwick::TerminalCapabilities& caps, talwick::SystemDisk& disk,
                  const std::string& words, const talwick::LocaleText& locale) {
  using namespace talwick;
  std::filesystem::path install_dir = InstallDirectory();
  TtyTerminal terminal(STDIN_FILENO, STDOUT_FILENO, CharsetFromEnvironment(),
                       /*interrupt_as_key=*/false, caps);
  int status = 1;
  try {
    CharsetChoice choice = ChooseTerminalCharset(terminal);
    terminal.SetCharset(choice.charset);
    Console console(terminal, choice);
    status = RunProgram(console, disk, SystemClock, install_dir, words);
  } catch (const TerminalLost&) {
    status = 1;  // nobody is left to answer
  } catch (const std::bad_alloc&) {
    // Before the trap could take it (at the terminal's set-up): the terminal is given
    // back all the same.
    terminal.Restore();
    Say(MessageLine("out of memory", locale));
    return 1;
  }
  terminal.Restore();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace talwick;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  CommandLine line = ParseCommandLine(args);
  // Options are for scripts: they need no terminal and come before any check for one.
  const LocaleText locale = LocaleText::FromEnvironment();
  if (line.command != Command::kFullScreen) {
    Output output = ::isatty(STDOUT_FILENO) ? Output::kTerminal : Output::kPipe;
    return Report(RunOption(line, locale, SystemClock, output), locale);
  }
  if (!StandardStreamsAreTerminals(locale)) return 2;
  TerminalCapabilities caps = CapabilitiesFromEnvironment();
  if (!ShowsScreens(caps, locale)) return 1;
  std::optional<SystemDisk> disk;
  if (!EnterProgramDirectory(disk, line, locale)) return 1;
  return RunFullScreen(caps, *disk, line.words, locale);
}
