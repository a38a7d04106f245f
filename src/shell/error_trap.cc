#include "shell/error_trap.h"

#include <string>

#include "base/files.h"
#include "base/runtime_failure.h"
#include "base/text.h"
#include "console/palette.h"
#include "shell/menu.h"

namespace talwick {
namespace {

constexpr int kMessageCol = 23;

std::string FailureLine(const DateTime& when) {
  return "There was a Error On " + DateText(when) + " at " + TimeText(when);
}

}  // namespace

void ErrorTrap(Console& console, const std::filesystem::path& dir, const Clock& clock) {
  std::string entry = FailureLine(clock()) + "\r\n" +
                      "Possible Problem...Could Not Find all Nessary files!\r\n" +
                      std::string(55, '*') + "\r\n";
  try {
    // One write, so a failure part way leaves no half entry behind.
    AppendToFile(FindFile(dir, kErrorLogName), entry);
  } catch (const RuntimeFailure&) {
    // The log itself cannot be written (a read-only or full disk). The trap is not
    // entered again: the sysop still gets the message below and the program ends.
  }

  // Over whatever the abandoned dialog left on the screen.
  PlaceCursor(console, 9, kMessageCol);
  SetColour(console, kRed, kBlack);
  WriteText(console, FailureLine(clock()));
  PlaceCursor(console, 10, kMessageCol);
  WriteText(console, " Check Your Setup and ERROR.TXT for Help");
  PlaceCursor(console, 21, kMessageCol);
  SetColour(console, kGreen, kBlack);
  WriteText(console, "Hit Space Bar to Continue....");
  WaitForKey(console);
  ClearScreen(console);
  EndOfProgram(console);
}

}  // namespace talwick
