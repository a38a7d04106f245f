// talwick: keeps the node list and writes the mailer's route file.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "console/tty_terminal.h"
#include "shell/menu.h"

int main(int argc, char** argv) {
  using namespace talwick;
  // Raw keys in and screen updates out both need the terminal; touch no file without it.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fputs("talwick: standard input and output must be a terminal\n", stderr);
    return 2;
  }
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);

  TtyTerminal terminal(STDIN_FILENO, STDOUT_FILENO, CharsetFromEnvironment());
  int status = 1;
  try {
    CharsetChoice choice = ChooseTerminalCharset(terminal);
    terminal.SetCharset(choice.charset);
    Console console(terminal, choice);
    Program program(console, ".", SystemClock);
    if (!ec) program.install_dir = self.parent_path();
    status = RunProgram(program, command_line);
  } catch (const TerminalLost&) {
    status = 1;  // nobody is left to answer
  }
  terminal.Restore();
  return status;
}
