#include "dialogs/edit_dialog.h"

#include <optional>
#include <string>

#include "dialogs/dialog_steps.h"
#include "nodes/node_list.h"
#include "pictures/screens.h"

namespace talwick {
namespace {

constexpr int kFlagRows[] = {10, 12, 14, 16};

void ShowNodeNotFound(Console& console) {
  ShowMessageAndWait(console, kBlinkingRed, "Can Not Find That Node...");
}

// The node to edit, found by the exact rule, and its stored record. Nothing when the
// sysop quits.
std::optional<std::string> AskNodeToEdit(Console& console, const Disk& disk, NodeRecord& stored) {
  for (;;) {
    ShowPicture(console, SCR5());
    std::string node = AskAt(console, 18, 18, kYellow, "What is The Nodes Number? {Q} to Quit ");
    WriteAt(console, 18, 18, kYellow, Blanks(49));
    if (AnswerIs(node, 'Q')) return std::nullopt;

    if (std::optional<NodeRecord> found = FindStoredNode(disk, node, MatchRule::kExact)) {
      stored = *found;
      return node;
    }
    ShowNodeNotFound(console);
  }
}

// The node screen with the stored record's address and flags, upper-cased.
void ShowStoredNode(Console& console, const NodeRecord& node) {
  ShowPicture(console, SCR5());
  WriteAt(console, 8, 40, kYellow, UpperCase(TrimmedAddress(node)));
  WriteAt(console, 18, 18, kYellow, "Will You Hold This Nodes Files/Mail In This Event");
  const char flags[] = {node.holdA, node.holdB, node.holdC, node.holdD};
  for (int i = 0; i < 4; ++i) {
    WriteAt(console, kFlagRows[i], 40, kWhite, UpperCase(std::string(1, flags[i])));
  }
}

// The four hold answers over the stored flags, asked again while the confirmation is
// "N". False when the sysop quits.
bool AskNewFlags(Console& console, const NodeRecord& stored, HoldAnswers& answers) {
  for (;;) {
    ShowStoredNode(console, stored);
    if (!AskHoldAnswers(console, answers, /*empty_is_n=*/true)) return false;
    WriteAt(console, 18, 18, kYellow, Blanks(49));
    std::string confirmation = AskAt(console, 18, 18, kYellow, "Is This Correct? ");
    if (AnswerIs(confirmation, 'N')) continue;
    return !AnswerIs(confirmation, 'Q');
  }
}

}  // namespace

EditOutcome EditNodeDialog(Console& console, const Disk& disk) {
  EditOutcome outcome = EditOutcome::kQuit;
  for (;;) {
    NodeRecord stored;
    std::optional<std::string> node = AskNodeToEdit(console, disk, stored);
    HoldAnswers answers;
    if (!node || !AskNewFlags(console, stored, answers)) {
      outcome = EditOutcome::kQuit;  // even after an earlier node was changed
      break;
    }
    // Found again as the rewrite takes place: another talwick may have dropped it since.
    if (RewriteNodeFlags(disk, *node, FlagsOf(answers), ScreenNotice(console)) ==
        RewriteOutcome::kNotFound) {
      ShowNodeNotFound(console);
      continue;
    }
    outcome = EditOutcome::kEdited;

    ClearScreen(console);
    WriteAt(console, 18, 18, kYellow, Blanks(49));
    std::string another =
        AskAt(console, 18, 18, kYellow, "Do You Wish to Edit Another Node? {y/N} ");
    if (!AnswerIs(another, 'Y')) break;
  }
  ClearScreen(console);
  SetColour(console, kLightGrey);
  return outcome;
}

}  // namespace talwick
