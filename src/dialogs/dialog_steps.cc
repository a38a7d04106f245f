/*
 * Positions, colours and reads the text and answers of the dialogs, and turns hold answers into
 * stored flags. AskHoldAnswers fills the answers, and StoreNewNode reduces them to flags, hands
 * them to StoreNode and shows a message screen when the node is refused. While StoreNode waits for
 * the directory, it reports through the callback that ScreenNotice makes.
 */
#include "dialogs/dialog_steps.h"

#include <memory>

#include "pictures/picture.h"

namespace talwick {
namespace {

constexpr int kHoldRows[] = {10, 12, 14, 16};
constexpr int kHoldColumn = 40;

}  // namespace

void WriteAt(Console& console, int row, int col, Colour colour, std::string_view text,
             bool line_end) {
  PlaceCursor(console, row, col);
  SetColour(console, colour);
  WriteText(console, text, line_end);
}

std::string AskAt(Console& console, int row, int col, Colour colour, std::string_view prompt) {
  PlaceCursor(console, row, col);
  SetColour(console, colour);
  return ReadAnswer(console, prompt);
}

void ShowPicture(Console& console, const std::string& picture) {
  ClearScreen(console);
  WritePicture(console, picture + "\r\n");
}

bool AnswerIs(std::string_view answer, char letter) {
  // Blanks are not trimmed, so "q " is not Q. `letter` must be a capital, or nothing can match.
  return UpperCase(answer) == std::string(1, letter);
}

char HoldFlag(std::string_view answer) {
  std::string trimmed = TrimTrailingBlanks(answer);
  return trimmed.empty() ? ' ' : trimmed.front();
}

void ShowMessageAndWait(Console& console, Colour colour, std::string_view message) {
  ClearScreen(console);
  WriteAt(console, 6, 20, colour, message);
  WriteAt(console, 21, 23, kGreen, "Hit Space Bar to Continue....");
  WaitForKey(console);
  ClearScreen(console);
  SetColour(console, kLightGrey);
}

void ShowDuplicateNode(Console& console) {
  ShowMessageAndWait(console, kRed, "Node already exist...");
}

void ShowListFull(Console& console) {
  ShowMessageAndWait(console, kRed, "The node list is full (32,767 nodes)...");
}

bool AskHoldAnswers(Console& console, HoldAnswers& answers, bool empty_is_n) {
  for (size_t i = 0; i < answers.size(); ++i) {
    std::string answer = AskAt(console, kHoldRows[i], kHoldColumn, kWhite, "");
    // Replaced before it is shown and kept, so the screen and the stored flag agree.
    if (answer.empty() && empty_is_n) answer = "n";
    WriteAt(console, kHoldRows[i], kHoldColumn, kYellow, UpperCase(TrimTrailingBlanks(answer)));
    // Kept before the test for Q; after a Q the later entries hold whatever they held before.
    answers[i] = answer;
    if (AnswerIs(answer, 'Q')) return false;
  }
  return true;
}

HoldFlags FlagsOf(const HoldAnswers& answers) {
  return {HoldFlag(answers[0]), HoldFlag(answers[1]), HoldFlag(answers[2]), HoldFlag(answers[3])};
}

StoreOutcome StoreNewNode(Console& console, const Disk& disk, std::string_view address,
                          const HoldAnswers& answers) {
  StoreOutcome outcome = StoreNode(disk, address, FlagsOf(answers), ScreenNotice(console));
  if (outcome == StoreOutcome::kDuplicate) ShowDuplicateNode(console);
  if (outcome == StoreOutcome::kListFull) ShowListFull(console);
  return outcome;
}

LockWaitNotice ScreenNotice(Console& console) {
  // The screen and colour before the message, put back once the wait is over.
  struct Before {
    Screen screen;
    Colour colour;
  };
  // Shared, so copies of the callback see the same saved screen. The call with true must come
  // first, since the call with false puts back what it saved. The console is held by reference and
  // must outlive the callback.
  auto before = std::make_shared<Before>();
  return [&console, before](bool waiting) {
    if (waiting) {
      *before = {console.screen, console.colour};
      WriteAt(console, 23, 1, kLightGrey, Blanks(kScreenCols), false);
      WriteAt(console, 23, 17, kYellow, "Another talwick is changing NODE.DAT... waiting", false);
    } else {
      console.screen = before->screen;
      console.colour = before->colour;
    }
    Present(console);
  };
}

}  // namespace talwick
