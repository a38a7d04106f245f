// Answering talwick's prompts on the pty the way a sysop does: wait until the prompt
// stands where the program reads its answer, then type the answer and Enter.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pty_session.h"

namespace talwick::testing {

// True when the main menu waits for its answer.
inline bool MenuShown(const PtySession& s) {
  return s.CellText(10, 24, 12) == "{A}dd a Node" && s.CellText(9, 35, 15) == "{V}iew ROUTE.FD" &&
         s.Cursor() == CursorPos{14, 45};
}

inline ::testing::AssertionResult WaitForMenu(PtySession& s) {
  if (s.WaitUntil([&] { return MenuShown(s); })) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no menu\n" << s.ScreenText();
}

// Waits for `prompt` at (row, col) with the cursor right after it (an empty prompt: the
// cursor at the field), then types `answer` and Enter.
inline ::testing::AssertionResult AnswerAt(PtySession& s, int row, int col, std::string_view prompt,
                                           std::string_view answer) {
  CursorPos field{row, col + static_cast<int>(prompt.size())};
  int length = static_cast<int>(prompt.size());
  if (!s.WaitUntil([&] { return s.Cursor() == field && s.CellText(row, col, length) == prompt; })) {
    return ::testing::AssertionFailure()
           << "no prompt \"" << prompt << "\" at row " << row << " col " << col << "\n"
           << s.ScreenText();
  }
  s.Type(std::string(answer) + "\r");
  return ::testing::AssertionSuccess();
}

// The menu's choice, once the menu waits for it.
inline ::testing::AssertionResult Choose(PtySession& s, std::string_view choice) {
  if (::testing::AssertionResult shown = WaitForMenu(s); !shown) return shown;
  s.Type(std::string(choice) + "\r");
  return ::testing::AssertionSuccess();
}

// Waits for the Make command's "Done!....." and ends its pause with Enter, which the
// menu then reads as an empty answer: the menu stands again afterwards.
inline ::testing::AssertionResult WaitForDone(PtySession& s) {
  if (!s.WaitForText(15, 25, "Done!.....")) {
    return ::testing::AssertionFailure() << "no \"Done!.....\"\n" << s.ScreenText();
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult EndPauseToMenu(PtySession& s) {
  s.Type("\r");
  return WaitForMenu(s);
}

}  // namespace talwick::testing
