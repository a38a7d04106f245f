#include "dialogs/drop_dialog.h"

#include <optional>
#include <string>

#include "dialogs/dialog_steps.h"
#include "nodes/node_list.h"
#include "pictures/screens.h"

namespace talwick {
namespace {

void ShowNodeNotFound(Console& console) {
  ShowMessageAndWait(console, kRed, "That Node Does Not exist...");
}

// The node to drop, confirmed and found in the list by the case-insensitive rule.
// Nothing when the sysop quits.
std::optional<std::string> AskNodeToDrop(Console& console, const Disk& disk) {
  for (;;) {
    ShowPicture(console, SCR3());
    WriteAt(console, 9, 25, kWhite, "Enter Node # or \"Q\" to Quit");
    WriteAt(console, 12, 25, kYellow, "What Node Do You");
    std::string node = AskAt(console, 13, 25, kYellow, " Wish to Drop? ");
    if (AnswerIs(node, 'Q')) return std::nullopt;

    WriteAt(console, 12, 25, kLightGrey, Blanks(18));
    WriteAt(console, 13, 25, kLightGrey, Blanks(28));
    WriteAt(console, 13, 25, kYellow, node);
    std::string confirmation = AskAt(console, 11, 23, kWhite, "Is This Correct? ");
    if (AnswerIs(confirmation, 'Q')) return std::nullopt;
    if (!AnswerIs(confirmation, 'Y')) continue;

    if (FindStoredNode(disk, node, MatchRule::kCaseInsensitive)) return node;
    ShowNodeNotFound(console);
  }
}

// Says the route file must be made anew and asks whether to do it now: "Y" in either
// case is yes, anything else not now.
DropOutcome AskToRemakeRouteFile(Console& console) {
  ShowPicture(console, SCR3());
  WriteAt(console, 8, 25, kWhite, "Now you must make a new ROUTE.FD file");
  WriteAt(console, 9, 25, kWhite, "I will now make a backup of your ");
  WriteAt(console, 10, 25, kYellow, "ROUTE.FD", false);
  SetColour(console, kWhite);
  WriteText(console, " and rename it", false);
  SetColour(console, kGreen);
  WriteText(console, " nnnn.FD");
  WriteAt(console, 11, 25, kWhite, "nnn being the date. You must do this for");
  WriteAt(console, 12, 25, kWhite, "the changes You just made take affect...");
  WriteAt(console, 13, 25, kWhite, "Do you wish to do this now? ");
  WriteAt(console, 14, 25, kWhite, "[", false);
  SetColour(console, kYellow);
  WriteText(console, "Q", false);
  SetColour(console, kWhite);
  WriteText(console, "] to Quit");
  WriteAt(console, 15, 25, kWhite, "[", false);
  SetColour(console, kYellow);
  WriteText(console, "Y", false);
  SetColour(console, kWhite);
  std::string answer = ReadAnswer(console, "] to Continue");
  SetColour(console, kLightGrey);
  return AnswerIs(answer, 'Y') ? DropOutcome::kMakeNow : DropOutcome::kNotNow;
}

}  // namespace

DropOutcome DropNodeDialog(Console& console, const Disk& disk) {
  DropOutcome outcome = DropOutcome::kNotNow;
  for (;;) {
    std::optional<std::string> node = AskNodeToDrop(console, disk);
    if (!node) break;
    // Another talwick may have dropped it since the search: then nothing is written.
    if (RemoveNode(disk, *node, ScreenNotice(console)) > 0) {
      outcome = AskToRemakeRouteFile(console);
      break;
    }
    ShowNodeNotFound(console);
  }
  ClearScreen(console);
  SetColour(console, kLightGrey);
  return outcome;
}

}  // namespace talwick
