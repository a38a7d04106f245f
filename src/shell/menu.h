// Start-up, the main menu and the end of the program.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/clock.h"
#include "base/system_disk.h"
#include "config/config_file.h"
#include "console/console.h"
#include "dialogs/make_dialog.h"

namespace talwick {

// Start-up to the end of the program, the error trap included, in `dir`; the supplied
// viewer is looked for from `install_dir`, where the talwick executable lies.
// `command_line` is the text after the program name. Returns the exit status.
int RunProgram(Console& console, const SystemDisk& disk, const Clock& clock,
               const std::filesystem::path& install_dir, std::string_view command_line);
// Whether the command line asks for the set-up dialog: the word INSTALL in any case,
// leading blanks allowed, nothing after it.
bool AsksForSetUp(std::string_view command_line);
// One pass of the menu; false once the sysop chose Q. `make_answer` is the menu's own,
// kept from pass to pass: what the last edit left for the Make commands after it.
bool MenuPass(Console& console, const SystemDisk& disk, const Configuration& configuration,
              const Clock& clock, const std::filesystem::path& install_dir,
              MakeAnswer& make_answer);
// Clears the screen and leaves it light grey on black.
void EndOfProgram(Console& console);

}  // namespace talwick
