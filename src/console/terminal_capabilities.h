// What the sysop's terminal can do, as the terminfo database describes it for TERM.
#pragma once

#include <string>

namespace talwick {

// The default is a terminal with every sequence the renderer sends (as xterm has them):
// the tests' terminal. CapabilitiesOf gives a real one what its entry says.
struct TerminalCapabilities {
  // False for a terminal that cannot show full screens: TERM=dumb, a hardcopy terminal,
  // one without cursor addressing.
  bool shows_screens = true;
  // Erasing leaves cells in the background colour set (back colour erase). Without it they
  // take the terminal's own background, whatever colour is set.
  bool erases_in_colour = true;
  // The ECMA-48 sequences the renderer sends, each only where the entry has its
  // capability in that very form: erase the whole display or below the cursor (ed), the
  // rest of a line (el), a count of characters (ech), insert a character (ich, ich1),
  // insert and delete a count of lines (il, dl).
  bool erase_display = true;
  bool erase_line = true;
  bool erase_char_count = true;
  bool insert_char = true;
  bool insert_delete_lines = true;
  // A band of rows can be set to scroll on its own (change scroll region), the rows
  // outside it staying where they are.
  bool scroll_region = true;
  // The cursor can be saved and restored (sc, rc: ESC 7 and ESC 8).
  bool saves_cursor = true;
  // Index and reverse index (ind, ri) as the entry spells them: the cursor a row down or
  // up, scrolling the region at its edge. Empty where the entry has none.
  std::string index =
      "\x1b"
      "D";
  std::string reverse_index =
      "\x1b"
      "M";
  // The tty sends a line feed as CR LF (its output processing), so an index spelt as a
  // line feed leaves the cursor in the first column. Not the database's: the tty's.
  bool line_feed_returns = false;
  // Autowrap can be turned off and on again (rmam, smam: ESC [ ? 7 l and h).
  bool wrap_off = true;
  // Writing the last column leaves the cursor waiting at the margin (xenl); without it the
  // cursor wraps at once, and the bottom right cell of the screen would scroll it.
  bool waits_at_margin = true;
  // The sequences that enter and leave the alternate screen, both or neither; the shell's
  // lines stand on the normal screen meanwhile.
  std::string enter_own_screen;
  std::string leave_own_screen;
  friend bool operator==(const TerminalCapabilities&, const TerminalCapabilities&) = default;
};

// A PC-ANSI terminal as ANSI.SYS is: it erases the display and the rest of a line, in the
// background set, and knows nothing else of the above; it wraps as soon as the last column
// is written.
TerminalCapabilities PcAnsiCapabilities();

// The capabilities of the terminal type `term`. A type the database does not know (and an
// unset or empty one) gets those of a PC-ANSI terminal, the least an ANSI terminal does.
// TERM=tmux and its kin erase in colour whatever the entry says: tmux has done so since
// its version 2.4. `bce` (the setting below, "0" or "1"), when given, decides it on any
// terminal. Prints nothing, whatever the database holds.
TerminalCapabilities CapabilitiesOf(const char* term, const char* bce = nullptr);

// The setting by which the sysop says whether the terminal erases in colour.
inline constexpr const char* kBceVariable = "TALWICK_BCE";

// The same for TERM and that setting of the process environment.
TerminalCapabilities CapabilitiesFromEnvironment();

}  // namespace talwick
