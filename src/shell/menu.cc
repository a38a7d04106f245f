#include "shell/menu.h"

#include <filesystem>
#include <string>

#include "base/files.h"
#include "base/runtime_failure.h"
#include "base/text.h"
#include "config/config_file.h"
#include "console/palette.h"
#include "console/screens.h"
#include "dialogs/add_dialog.h"
#include "dialogs/dialog_steps.h"
#include "dialogs/drop_dialog.h"
#include "dialogs/edit_dialog.h"
#include "dialogs/make_dialog.h"
#include "dialogs/setup_dialog.h"
#include "shell/error_trap.h"
#include "shell/view.h"

namespace talwick {
namespace {

// RUNIT.BAT is what the View command leaves behind. A missing one is created first and
// then deleted, so a directory that cannot be written fails here every pass, whether or
// not the file was there. An existing one (or a link) is only deleted.
void RemoveBatchFile(const std::filesystem::path& dir) {
  std::filesystem::path batch = FindFile(dir, kBatchFileName);
  std::error_code ec;
  if (std::filesystem::symlink_status(batch, ec).type() == std::filesystem::file_type::not_found) {
    AppendToFile(batch, "");
  }
  RemoveFile(batch);
}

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
  } catch (const RuntimeFailure&) {
    ErrorTrap(program);
  }
  return 0;
}

bool MenuPass(Program& program) {
  Console& console = program.console;
  RemoveBatchFile(program.dir);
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
