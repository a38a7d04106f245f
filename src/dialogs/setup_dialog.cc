#include "dialogs/setup_dialog.h"

#include <string>

#include "config/config_file.h"
#include "dialogs/dialog_steps.h"
#include "pictures/screens.h"

namespace talwick {
namespace {

// The three configuration texts, asked again while the confirmation is "N", then
// written to TALWICK.CFG. False when the sysop quits first; the file is then untouched.
bool AskConfiguration(Console& console, const Disk& disk) {
  for (;;) {
    ShowPicture(console, SCR4());
    std::string address = AskAt(console, 9, 41, kWhite, "");
    WriteAt(console, 9, 41, kYellow, TrimTrailingBlanks(address));
    if (AnswerIs(address, 'Q')) return false;
    std::string bbs = AskAt(console, 11, 41, kWhite, "");
    WriteAt(console, 11, 41, kYellow, TrimTrailingBlanks(bbs));
    if (AnswerIs(bbs, 'Q')) return false;

    WriteAt(console, 16, 18, kYellow, "This Is Your FIRST and LAST Name");
    std::string sysop = AskAt(console, 13, 41, kWhite, "");
    if (AnswerIs(sysop, 'Q')) return false;
    WriteAt(console, 13, 41, kYellow, TrimTrailingBlanks(sysop));

    WriteAt(console, 16, 18, kYellow, Blanks(32));
    std::string confirmation = AskAt(console, 16, 18, kYellow, "Is All This Correct? ");
    if (AnswerIs(confirmation, 'N')) continue;
    WriteConfiguration(disk, address, bbs, sysop, ScreenNotice(console));
    return true;
  }
}

// One node on the node screen, stored once confirmed. False when the sysop is done.
bool EnterNode(Console& console, const Disk& disk) {
  for (;;) {
    ShowPicture(console, SCR5());
    WriteAt(console, 18, 18, kYellow, "The Node to Add to Your ROUTE.FD");
    std::string address = AskAt(console, 8, 40, kWhite, "");
    WriteAt(console, 8, 40, kYellow, UpperCase(TrimTrailingBlanks(address)));
    if (AnswerIs(address, 'Q')) return false;

    WriteAt(console, 18, 18, kYellow, Blanks(39));
    WriteAt(console, 18, 18, kYellow, "Will You Hold This Nodes Files/Mail In This Event");
    HoldAnswers answers;
    if (!AskHoldAnswers(console, answers, /*empty_is_n=*/false)) return false;

    WriteAt(console, 18, 18, kYellow, Blanks(49));
    std::string confirmation = AskAt(console, 18, 18, kYellow, "Is This Correct? ");
    if (AnswerIs(confirmation, 'N')) continue;
    if (AnswerIs(confirmation, 'Q')) return false;

    // Set-up refuses an address the list already holds, as the add dialog does: a
    // duplicate record would make duplicate routing lines.
    StoreOutcome outcome = StoreNewNode(console, disk, address, answers);
    if (outcome == StoreOutcome::kDuplicate) continue;
    if (outcome == StoreOutcome::kListFull) return false;

    WriteAt(console, 18, 18, kYellow, Blanks(49));
    std::string another =
        AskAt(console, 18, 18, kYellow, "Do You Wish to Add Another Node? {Y/n/q} ");
    return AnswerIs(another, 'Y');
  }
}

}  // namespace

void SetUpDialog(Console& console, const Disk& disk) {
  if (AskConfiguration(console, disk)) {
    while (EnterNode(console, disk)) {
    }
  }
  SetColour(console, kLightGrey);
  WriteText(console, " ");
  ClearScreen(console);
}

}  // namespace talwick
