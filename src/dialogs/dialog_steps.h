// Small steps the set-up, add, drop and edit dialogs share: positioned text and answers,
// the comparing of answers, the message screens that wait for the space bar, and the
// four hold questions.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/dir_lock.h"
#include "base/text.h"
#include "console/console.h"
#include "console/palette.h"
#include "nodes/node_changes.h"

namespace talwick {

// Writes `text` at row, column in `colour`, ended by a line end unless told not to.
void WriteAt(Console& console, int row, int col, Colour colour, std::string_view text,
             bool line_end = true);
// Reads an answer at row, column in `colour`, after `prompt`.
std::string AskAt(Console& console, int row, int col, Colour colour, std::string_view prompt);
// Clears the screen and writes a full-screen picture followed by one line end.
void ShowPicture(Console& console, const std::string& picture);

inline std::string Blanks(int n) { return std::string(n, ' '); }
// Whether the whole answer, upper-cased, is the one letter.
bool AnswerIs(std::string_view answer, char letter);
// The hold flag stored for an answer: its first character after trailing blanks are
// removed, a blank when nothing is left.
char HoldFlag(std::string_view answer);

// A message at row 6, column 20 in `colour`, "Hit Space Bar to Continue...." below it, the
// wait for the space bar, then a clear screen in light grey on black.
void ShowMessageAndWait(Console& console, Colour colour, std::string_view message);
// "Node already exist...": an address the list already holds.
void ShowDuplicateNode(Console& console);
// The list holds kMaxNodes records and takes no more.
void ShowListFull(Console& console);

// Hold answers for schedules A to D.
using HoldAnswers = std::array<std::string, 4>;

// Asks the four hold questions on the node screen (rows 10, 12, 14 and 16, column 40),
// showing each answer upper-cased over what was typed. An empty answer becomes "n"
// when `empty_is_n`, else stays empty. False once an answer is "Q".
bool AskHoldAnswers(Console& console, HoldAnswers& answers, bool empty_is_n);

// The flags stored for the answers (HoldFlag of each).
HoldFlags FlagsOf(const HoldAnswers& answers);

// Appends a node to NODE.DAT unless the list already holds `address` by the
// case-insensitive rule (the duplicate screen is shown) or is full (the full screen is
// shown).
StoreOutcome StoreNewNode(Console& console, const Disk& disk, std::string_view address,
                          const HoldAnswers& answers);

// What a dialog tells the sysop while its step waits for another talwick to finish
// with the directory: "Another talwick is changing NODE.DAT... waiting" on row 23, shown
// at once; the screen as it was once the step goes on.
LockWaitNotice ScreenNotice(Console& console);

}  // namespace talwick
