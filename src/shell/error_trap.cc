#include "shell/error_trap.h"

#include <string>
#include <vector>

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

// The link that was not followed and whose it is, on two lines from `row`.
void NameLink(Console& console, int row, const UntrustedLink& link) {
  PlaceCursor(console, row, kMessageCol);
  WriteText(console, "Link not followed: " + link.file);
  PlaceCursor(console, row + 1, kMessageCol);
  WriteText(console, "owned by " + link.owner);
}

}  // namespace

void ErrorTrap(Console& console, const Disk& disk, const Clock& clock,
               const RuntimeFailure* failure) {
  std::string entry = FailureLine(clock()) + "\r\n" +
                      "Possible Problem...Could Not Find all Nessary files!\r\n" +
                      std::string(55, '*') + "\r\n";
  std::vector<UntrustedLink> links;
  if (const auto* link = dynamic_cast<const UntrustedLink*>(failure)) links.push_back(*link);
  try {
    // One write, so a failure part way leaves no half entry behind.
    disk.Append(disk.Find(kErrorLogName), entry);
  } catch (const UntrustedLink& link) {
    // Nothing is written through another user's link; the sysop is told of it too.
    links.push_back(link);
  } catch (const RuntimeFailure&) {
    // The log itself cannot be written (a read-only or full disk). The trap is not
    // entered again: the sysop still gets the message below and the program ends.
  }

  // Over whatever the abandoned dialog left on the screen.
  PlaceCursor(console, 9, kMessageCol);
  SetColour(console, kRed);
  WriteText(console, FailureLine(clock()));
  PlaceCursor(console, 10, kMessageCol);
  WriteText(console, " Check Your Setup and ERROR.TXT for Help");
  for (size_t i = 0; i < links.size(); ++i)
    NameLink(console, 12 + 3 * static_cast<int>(i), links[i]);
  PlaceCursor(console, 21, kMessageCol);
  SetColour(console, kGreen);
  WriteText(console, "Hit Space Bar to Continue....");
  WaitForKey(console);
  ClearScreen(console);
  EndOfProgram(console);
}

}  // namespace talwick
