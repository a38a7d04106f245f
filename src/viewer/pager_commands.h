// The viewer's keys: one table (pager_key_table.cc) that binds each way of typing a
// command to it, with the rule for a number typed before it and its line of help. The
// dispatch and the help screen are both made from it; the commands are pager_commands.cc.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/pager_keys.h"
#include "viewer/pager_state.h"
#include "viewer/text_file.h"

namespace talwick {

enum class Command {
  kForward,         // down, never past the last full page
  kForwardPastEnd,  // down until the last line is on the top row
  kBackward,
  kGoLine,     // a line put on the top row; the end without a number
  kGoPercent,  // the line that far into the file, on the top row
  kRight,      // sideways
  kLeft,
  kLeftEdge,
  kRightEdge,  // the end of the longest line shown at the right edge
  kFollow,
  kWhere,
  kSearchForward,
  kSearchBackward,
  kNext,
  kPrevious,
  kSetMark,      // takes the mark's letter
  kGoMark,       // takes the mark's letter; ' ^ $ name the last place, the start, the end
  kOption,       // `-`: an option of less's; taken and left alone
  kOptionQuery,  // `_`
  kPipe,         // `|`: takes a mark's letter, then a command
  kTakesLine,    // a command the viewer lacks that takes a line (&, !, +, #)
  kHelp,
  kRedraw,
  kReload,  // R: the file looked at anew, the screen drawn anew
  kQuit,
  kNothing,  // Ctrl-C: drops a number typed
};

// What a number typed before the key does.
enum class CountRule {
  kIgnored,
  kLinesOrOne,     // that many lines; one without
  kLinesOrPage,    // that many lines; a page without
  kSetsPage,       // becomes the page for z and w
  kSetsHalf,       // becomes the half page for d and u
  kLineOrFirst,    // that line; the first without
  kLineOrLast,     // that line; the last without, or with 0
  kPercentOrZero,  // that percent of the file; 0 without
  kSetsStep,       // becomes the sideways step; half a screen without
  kNthHit,         // the Nth hit
};

struct Binding {
  std::string_view keys;  // the ways of typing it, blank apart: "j", "^E", "Down", "ESC-v", ":q"
  Command command;
  CountRule count;
  std::string_view help;  // its line on the help screen, after its keys
};

// Every binding, in the order of the help screen.
std::span<const Binding> KeyTable();

// What the keys typed so far make: a command, the start of one, or nothing.
struct KeyMatch {
  const Binding* binding = nullptr;  // the command, when complete
  bool partial = false;              // the start of a longer binding
};
KeyMatch MatchKeys(std::span<const PagerKey> typed);

// Runs a command with the number typed before it, if any.
void RunCommand(PagerState& state, TextFile& file, const Binding& binding,
                std::optional<size_t> count, const SearchCancelled& cancelled);

// The key after a command that takes one (m, ', |, -, _).
void FinishCommand(PagerState& state, TextFile& file, Command command, const PagerKey& key);

// The line typed after a command that takes one, at its Enter: -j's value is kept, the
// rest said to be no command of the viewer, or taken silently.
void FinishLine(PagerState& state, std::string_view typed);

// One key while browsing: a digit of a count, part of a binding, or a command.
void Browse(PagerState& state, TextFile& file, const PagerKey& key,
            const SearchCancelled& cancelled);

// The help screen, one line each, made from the table.
std::vector<std::string> HelpLines();

}  // namespace talwick
