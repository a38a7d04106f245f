#include "shell/menu.h"

#include <filesystem>
#include <new>
#include <string>

#include "base/runtime_failure.h"
#include "base/text.h"
#include "config/config_file.h"
#include "console/palette.h"
#include "dialogs/add_dialog.h"
#include "dialogs/dialog_steps.h"
#include "dialogs/drop_dialog.h"
#include "dialogs/edit_dialog.h"
#include "dialogs/make_dialog.h"
#include "dialogs/setup_dialog.h"
#include "pictures/picture.h"
#include "pictures/screens.h"
#include "shell/batch_file.h"
#include "shell/error_trap.h"
#include "shell/program_files.h"
#include "shell/view.h"

namespace talwick {
namespace {

// "{" and "}" in bright white around the yellow key letter, then the rest of the item.
void WriteMenuItem(Console& console, int row, std::string_view letter, std::string_view rest) {
  PlaceCursor(console, row, 35);
  SetColour(console, kWhite);
  WriteText(console, "{", false);
  SetColour(console, kYellow);
  WriteText(console, letter, false);
  SetColour(console, kWhite);
  WriteText(console, rest);
}

// The choice M and the end of the drop and edit paths.
void MakeStep(Console& console, const Disk& disk, const Configuration& configuration,
              MakeAnswer make_answer) {
  ClearScreen(console);
  MakeRouteFile(console, disk, configuration, make_answer);
}

}  // namespace

bool AsksForSetUp(std::string_view command_line) {
  size_t first = command_line.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  return UpperCase(command_line.substr(first)) == "INSTALL";
}

int RunProgram(Console& console, const SystemDisk& disk, const Clock& clock,
               const std::filesystem::path& install_dir, std::string_view command_line) {
  try {
    ClearScreen(console);
    RemoveLeftoverTemporaryFiles(disk, ScreenNotice(console));
    if (AsksForSetUp(command_line)) SetUpDialog(console, disk);
    Configuration configuration = LoadConfiguration(disk);
    MakeAnswer make_answer = MakeAnswer::kAsk;
    while (MenuPass(console, disk, configuration, clock, install_dir, make_answer)) {
    }
    EndOfProgram(console);
  } catch (const RuntimeFailure& failure) {
    ErrorTrap(console, disk, clock, &failure);
  } catch (const std::bad_alloc&) {
    // A size no file should have asked for more memory than there is: a failure too.
    ErrorTrap(console, disk, clock, nullptr);
  }
  return 0;
}

bool MenuPass(Console& console, const SystemDisk& disk, const Configuration& configuration,
              const Clock& clock, const std::filesystem::path& install_dir,
              MakeAnswer& make_answer) {
  RemoveBatchFile(disk, ScreenNotice(console));
  ClearScreen(console);
  WritePicture(console, SCR1() + "\r\n");
  WriteMenuItem(console, 8, "E", "}dit Nodes");
  WriteMenuItem(console, 9, "V", "}iew ROUTE.FD");
  PlaceCursor(console, 14, 45);
  SetColour(console, kLightBlue);
  std::string choice = UpperCase(ReadAnswer(console, ""));

  if (choice == "A") {
    ClearScreen(console);
    AddNodesDialog(console, disk, configuration, clock);
  } else if (choice == "Q") {
    ClearScreen(console);
    return false;
  } else if (choice == "M") {
    MakeStep(console, disk, configuration, make_answer);
  } else if (choice == "D") {
    ClearScreen(console);
    if (DropNodeDialog(console, disk) == DropOutcome::kMakeNow) {
      BackupRouteFile(console, disk, clock);
      MakeStep(console, disk, configuration, make_answer);
    } else {
      ClearScreen(console);
      SetColour(console, kLightGrey);
    }
  } else if (choice == "E") {
    // Draws over the menu: no clear first.
    bool edited = EditNodeDialog(console, disk) == EditOutcome::kEdited;
    make_answer = edited ? MakeAnswer::kYes : MakeAnswer::kAsk;
    if (edited) {
      BackupRouteFile(console, disk, clock);
      MakeStep(console, disk, configuration, make_answer);
    }
  } else if (choice == "V") {
    ViewRouteFile(console, disk, install_dir);
  }
  return true;
}

void EndOfProgram(Console& console) {
  ClearScreen(console);
  SetColour(console, kLightGrey);
  WriteText(console, " ");
  ClearScreen(console);
  // Not sent: every way out clears the terminal in its own colours, and painting the
  // cleared screen first would only cost bytes (every cell, on a terminal without back
  // colour erase).
}

}  // namespace talwick
