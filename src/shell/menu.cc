#include "shell/menu.h"

#include <filesystem>
#include <new>
#include <string>

#include "base/files.h"
#include "base/runtime_failure.h"
#include "base/text.h"
#include "config/config_file.h"
#include "config/setup_dialog.h"
#include "console/palette.h"
#include "console/screens.h"
#include "nodes/add_dialog.h"
#include "nodes/dialog_steps.h"
#include "nodes/drop_dialog.h"
#include "nodes/edit_dialog.h"
#include "route/make_command.h"
#include "shell/batch_file.h"
#include "shell/error_trap.h"
#include "shell/view.h"

namespace talwick {
namespace {

// "{" and "}" in bright white around the yellow key letter, then the rest of the item.
void WriteMenuItem(Console& console, int row, std::string_view letter, std::string_view rest) {
  PlaceCursor(console, row, 35);
  SetColour(console, kWhite, kBlack);
  WriteText(console, "{", false);
  SetColour(console, kYellow, kBlack);
  WriteText(console, letter, false);
  SetColour(console, kWhite, kBlack);
  WriteText(console, rest);
}

// The choice M and the end of the drop and edit paths.
void MakeStep(Program& program) {
  ClearScreen(program.console);
  MakeRouteFile(program);
}

}  // namespace

bool AsksForSetUp(std::string_view command_line) {
  size_t first = command_line.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  return UpperCase(command_line.substr(first)) == "INSTALL";
}

int RunProgram(Program& program, std::string_view command_line) {
  try {
    ClearScreen(program.console);
    RemoveLeftoverTemporaryFiles(program.dir, ScreenNotice(program.console));
    if (AsksForSetUp(command_line)) SetUpDialog(program);
    LoadConfiguration(program);
    while (MenuPass(program)) {
    }
    EndOfProgram(program);
  } catch (const RuntimeFailure& failure) {
    ErrorTrap(program, &failure);
  } catch (const std::bad_alloc&) {
    // A size no file should have asked for more memory than there is: a failure too.
    ErrorTrap(program, nullptr);
  }
  return 0;
}

bool MenuPass(Program& program) {
  Console& console = program.console;
  RemoveBatchFile(program.dir, ScreenNotice(console));
  ClearScreen(console);
  WritePicture(console, SCR1() + "\r\n");
  WriteMenuItem(console, 8, "E", "}dit Nodes");
  WriteMenuItem(console, 9, "V", "}iew ROUTE.FD");
  PlaceCursor(console, 14, 45);
  SetColour(console, kLightBlue, kBlack);
  program.MenuChoice = ReadAnswer(console, "");

  std::string choice = UpperCase(program.MenuChoice);
  if (choice == "A") {
    ClearScreen(console);
    AddNodesDialog(program);
  } else if (choice == "Q") {
    ClearScreen(console);
    return false;
  } else if (choice == "M") {
    MakeStep(program);
  } else if (choice == "D") {
    ClearScreen(console);
    DropNodeDialog(program);
    if (UpperCase(program.DropAnswer) == "Y") {
      BackupRouteFile(program);
      MakeStep(program);
    } else {
      ClearScreen(console);
      SetColour(console, kLightGrey, kBlack);
    }
  } else if (choice == "E") {
    EditNodeDialog(program);  // draws over the menu: no clear first
    if (UpperCase(program.MakeAnswer) != "Q") {
      program.MakeAnswer = "Y";
      BackupRouteFile(program);
      MakeStep(program);
    }
  } else if (choice == "V") {
    ViewRouteFile(program);
  }
  return true;
}

void EndOfProgram(Program& program) {
  Console& console = program.console;
  ClearScreen(console);
  SetColour(console, kLightGrey, kBlack);
  WriteText(console, " ");
  ClearScreen(console);
  Present(console);
}

}  // namespace talwick
