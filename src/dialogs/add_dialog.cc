#include "dialogs/add_dialog.h"

#include <optional>
#include <string>

#include "dialogs/dialog_steps.h"
#include "dialogs/make_dialog.h"
#include "nodes/node_list.h"
#include "pictures/screens.h"

namespace talwick {
namespace {

// The address on the editor screen, confirmed and not yet in the list as typed.
// Nothing when the sysop quits.
std::optional<std::string> AskNewAddress(Console& console, const Disk& disk) {
  for (;;) {
    ShowPicture(console, SCR3());
    WriteAt(console, 9, 25, kWhite, "Enter Node # or \"Q\" to Quit");
    std::string address = AskAt(console, 13, 25, kYellow, " ");
    if (AnswerIs(address, 'Q')) return std::nullopt;

    WriteAt(console, 9, 25, kWhite, Blanks(28));
    WriteAt(console, 13, 25, kWhite, Blanks(28));
    WriteAt(console, 11, 42, kLightGrey, Blanks(13));
    WriteAt(console, 13, 22, kYellow, address);
    std::string confirmation = AskAt(console, 11, 20, kWhite, "Is This Correct? ");
    if (AnswerIs(confirmation, 'N')) continue;
    if (AnswerIs(confirmation, 'Q')) return std::nullopt;

    // The address as it will be stored (cut to 16 characters); one differing only in
    // letter case passes here.
    if (!FindStoredNode(disk, StoredAddress(address), MatchRule::kExact)) return address;
    ShowDuplicateNode(console);
  }
}

// The four hold answers on the node screen, asked again while the confirmation is "N".
// False when the sysop quits.
bool AskConfirmedHoldAnswers(Console& console, const std::string& address, HoldAnswers& answers) {
  for (;;) {
    ShowPicture(console, SCR5());
    WriteAt(console, 8, 40, kYellow, UpperCase(TrimTrailingBlanks(address)));
    WriteAt(console, 18, 18, kYellow, Blanks(39));
    WriteAt(console, 18, 18, kYellow, "Will You Hold This Nodes Files/Mail In This Event");
    if (!AskHoldAnswers(console, answers, /*empty_is_n=*/true)) return false;

    WriteAt(console, 18, 18, kYellow, Blanks(49));
    std::string confirmation = AskAt(console, 18, 18, kYellow, "Is This Correct? ");
    if (AnswerIs(confirmation, 'N')) continue;
    return !AnswerIs(confirmation, 'Q');
  }
}

}  // namespace

void AddNodesDialog(Console& console, const Disk& disk, const Configuration& configuration,
                    const Clock& clock) {
  for (;;) {
    std::optional<std::string> address = AskNewAddress(console, disk);
    if (!address) break;
    HoldAnswers answers;
    if (!AskConfirmedHoldAnswers(console, *address, answers)) break;

    StoreOutcome outcome = StoreNewNode(console, disk, *address, answers);
    if (outcome == StoreOutcome::kDuplicate) continue;
    if (outcome == StoreOutcome::kListFull) break;
    RefreshRouteFile(console, disk, configuration, clock);

    WriteAt(console, 18, 18, kYellow, Blanks(49));
    std::string another =
        AskAt(console, 18, 18, kYellow, "Do You Wish to Add Another Node? {Y/n/q} ");
    if (!AnswerIs(another, 'Y')) break;
  }
  ClearScreen(console);
  SetColour(console, kLightGrey);
}

}  // namespace talwick
