// What the sysop's terminal can do, as the terminfo database describes it for TERM.
#pragma once

#include <string>

namespace talwick {

struct TerminalCapabilities {
  // False for a terminal that cannot show full screens: TERM=dumb, a hardcopy terminal,
  // one without cursor addressing.
  bool shows_screens = true;
  // Erasing leaves cells in the background colour set (back colour erase). Without it they
  // take the terminal's own background, whatever colour is set.
  bool erases_in_colour = true;
  // A band of rows can be set to scroll on its own (change scroll region), the rows
  // outside it staying where they are.
  bool scroll_region = false;
  // The sequences that enter and leave the alternate screen, both or neither; the shell's
  // lines stand on the normal screen meanwhile.
  std::string enter_own_screen;
  std::string leave_own_screen;
  friend bool operator==(const TerminalCapabilities&, const TerminalCapabilities&) = default;
};

// The capabilities of the terminal type `term`. A type the database does not know (and an
// unset or empty one) gets those of an ANSI terminal: everything shown, erasing in colour,
// no alternate screen. Prints nothing, whatever the database holds.
TerminalCapabilities CapabilitiesOf(const char* term);

// The same for TERM of the process environment.
TerminalCapabilities CapabilitiesFromEnvironment();

}  // namespace talwick
