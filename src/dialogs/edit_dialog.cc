#include "dialogs/edit_dialog.h"

#include <optional>
#include <string>

#include "console/screens.h"
#include "dialogs/dialog_steps.h"
#include "nodes/node_list.h"

namespace talwick {
namespace {

constexpr int kFlagRows[] = {10, 12, 14, 16};

void ShowNodeNotFound(Console& console) {
  ShowMessageAndWait(console, kBlinkingRed, "Can Not Find That Node...");
}

// The node to edit, found by the exact rule; the current record then holds it.
// Nothing when the sysop quits.
std::optional<std::string> AskNodeToEdit(Program& program) {
  Console& console = program.console;
  for (;;) {
    ShowPicture(console, SCR5());
    std::string node = AskAt(console, 18, 18, kYellow, "What is The Nodes Number? {Q} to Quit ");
    WriteAt(console, 18, 18, kYellow, Blanks(49));
    if (AnswerIs(node, 'Q')) return std::nullopt;

    NodeList list = OpenNodeList(program.dir);
    bool found = FindNode(list, node, MatchRule::kExact, program.node).has_value();
    CloseNodeList(list);
    if (found) return node;
    ShowNodeNotFound(console);
  }
}

// The node screen with the stored record's address and flags, upper-cased.
void ShowStoredNode(Program& program) {
  Console& console = program.console;
  const NodeRecord& node = program.node;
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
bool AskNewFlags(Program& program, HoldAnswers& answers) {
  Console& console = program.console;
  for (;;) {
    ShowStoredNode(program);
    if (!AskHoldAnswers(console, answers, /*empty_is_n=*/true)) return false;
    WriteAt(console, 18, 18, kYellow, Blanks(49));
    std::string confirmation = AskAt(console, 18, 18, kYellow, "Is This Correct? ");
    if (AnswerIs(confirmation, 'N')) continue;
    return !AnswerIs(confirmation, 'Q');
  }
}

}  // namespace

void EditNodeDialog(Program& program) {
  Console& console = program.console;
  for (;;) {
    std::optional<std::string> node = AskNodeToEdit(program);
    HoldAnswers answers;
    if (!node || !AskNewFlags(program, answers)) {
      program.MakeAnswer = "Q";
      break;
    }
    // Found again as the rewrite takes place: another talwick may have dropped it since.
    if (RewriteNodeFlags(program.dir, *node, FlagsOf(answers), ScreenNotice(console)) ==
        RewriteOutcome::kNotFound) {
      ShowNodeNotFound(console);
      continue;
    }
    program.MakeAnswer = "Y";

    ClearScreen(console);
    WriteAt(console, 18, 18, kYellow, Blanks(49));
    std::string another =
        AskAt(console, 18, 18, kYellow, "Do You Wish to Edit Another Node? {y/N} ");
    if (!AnswerIs(another, 'Y')) break;
  }
  ClearScreen(console);
  SetColour(console, kLightGrey, kBlack);
}

}  // namespace talwick
