// Start-up, the main menu and the end of the program.
#pragma once

#include <string_view>

#include "base/program.h"

namespace talwick {

// Start-up to the end of the program, the error trap included. `command_line` is the
// text after the program name. Returns the exit status.
int RunProgram(Program& program, std::string_view command_line);
// Whether the command line asks for the set-up dialog: the word INSTALL in any case,
// leading blanks allowed, nothing after it.
bool AsksForSetUp(std::string_view command_line);
// One pass of the menu; false once the sysop chose Q.
bool MenuPass(Program& program);
// Clears the screen and leaves it light grey on black.
void EndOfProgram(Program& program);

}  // namespace talwick
