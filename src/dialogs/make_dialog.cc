#include "dialogs/make_dialog.h"

#include <string>
#include <string_view>

#include "base/text.h"
#include "console/palette.h"
#include "dialogs/dialog_steps.h"
#include "pictures/picture.h"
#include "pictures/screens.h"
#include "route/route_changes.h"

namespace talwick {
namespace {

// "[" and "]" in bright white around a yellow key letter: the start of a choice line.
void WriteKeyLetter(Console& console, std::string_view letter) {
  SetColour(console, kWhite);
  WriteText(console, "[", false);
  SetColour(console, kYellow);
  WriteText(console, letter, false);
  SetColour(console, kWhite);
}

// Shows the confirmation until it gets "Y" (true) or "Q" (false).
bool ConfirmMake(Console& console) {
  for (;;) {
    ClearScreen(console);
    WritePicture(console, SCR3() + "\r\n");
    PlaceCursor(console, 10, 25);
    WriteKeyLetter(console, "Q");
    WriteText(console, "] to Quit");
    PlaceCursor(console, 11, 25);
    WriteKeyLetter(console, "Y");
    std::string answer = UpperCase(ReadAnswer(console, "] to Make The file"));
    if (answer == "Y") return true;
    if (answer == "Q") return false;
  }
}

}  // namespace

void MakeRouteFile(Console& console, const Disk& disk, const Configuration& configuration,
                   MakeAnswer answer) {
  bool make = answer == MakeAnswer::kYes || ConfirmMake(console);
  if (make) {
    PlaceCursor(console, 14, 25);
    SetColour(console, kWhite);
    WriteText(console, "Processing The Info.....");
    Present(console);  // a long list takes a moment to build: say so meanwhile
    // Cleared before the build and write, so a failure's message stands alone.
    ClearScreen(console);
    MakeRouteFile(disk, configuration.SystemAddress, configuration.BbsName, ScreenNotice(console));
  }
  PlaceCursor(console, 15, 25);
  SetColour(console, kWhite);
  WriteText(console, "Done!.....");
  Pause(console, 2);
  ClearScreen(console);
  SetColour(console, kLightGrey);
}

void BackupRouteFile(Console& console, const Disk& disk, const Clock& clock) {
  ClearScreen(console);
  BackupRouteFile(disk, clock(), ScreenNotice(console));
}

void RefreshRouteFile(Console& console, const Disk& disk, const Configuration& configuration,
                      const Clock& clock) {
  ClearScreen(console);  // as the backup does first: a failure's message stands alone
  RefreshRouteFile(disk, configuration.SystemAddress, configuration.BbsName, clock(),
                   ScreenNotice(console));
}

}  // namespace talwick
