// What the viewer shows and how keys move it: no terminal involved.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/pager_keys.h"
#include "viewer/text_file.h"

namespace talwick {

enum class Command;  // a command of the key table (pager_commands.h)

struct PagerState {
  enum class Mode {
    kBrowsing,
    kTypingSearch,  // the search text is being typed on the status line
    kSkippingLine,  // the text after a command the viewer lacks, taken up to Enter
    kHelp,          // the help screen of the keys
    kDone,
  };
  std::string name;  // the file's name as it lies in the directory
  // The whole terminal: every row but the last shows text, the last is the status line.
  int rows = 24;
  int cols = 80;
  // The first line shown. A line sought (a line number, a hit, a mark) is put on the top
  // row even near the end, with the rows past the end shown as `~`.
  size_t top = 0;
  // The window shows the file's last lines, read back from its end, before the index
  // has come so far that their numbers are known; `top` waits for them.
  bool at_end = false;
  size_t shift = 0;  // columns scrolled off to the left
  Mode mode = Mode::kBrowsing;
  std::string typed;          // the search text so far, while typing
  bool typed_forward = true;  // typed after `/` rather than `?`
  size_t typed_count = 1;     // the number typed before `/` or `?`: which hit
  std::string skip_message;   // what Enter says at the end of a line skipped
  std::string search;         // the last text searched for
  bool search_forward = true;
  std::string message;  // shown on the status line until the next key
  std::string count;    // digits typed before a command
  // The keys of a command begun (ESC, `:`, `Z`), waiting for the one that finishes it.
  std::vector<PagerKey> pending;
  // A command that takes the next key as its argument (m, ', |, -, _), once typed.
  std::optional<Command> awaiting;
  // The lines of a page (z, w), a half page (d, u) and a sideways step (Right, Left), once
  // a number typed before them has set them.
  std::optional<size_t> page;
  std::optional<size_t> half;
  std::optional<size_t> sideways;
  // less's -j: the row a line sought is put on, from the top (0 is the top row) or, when
  // negative, from the bottom (-1 is the bottom row), or a fraction of the text rows.
  struct JumpTarget {
    long long row = 0;
    std::optional<double> fraction;
  };
  std::optional<JumpTarget> jump_target;  // none: the top row
  std::map<std::uint8_t, size_t> marks;   // m: the letter and the target line it marks
  std::optional<size_t> previous;         // the target line before the last jump, for ''
  bool following = false;                 // F: the end is kept in view as the file grows
  size_t help_top = 0;                    // the first help row shown
  bool redraw = false;                    // the whole screen is to be sent anew (Ctrl-L)
};

// How long a key waits for the index before it is answered with what is known.
inline constexpr std::chrono::milliseconds kAnswerTime{80};

// Asked between stretches of a long search; true stops it.
using SearchCancelled = std::function<bool()>;

PagerState MakePagerState(std::string name, int rows, int cols);

int TextRows(const PagerState& state);

// The terminal's new size; the window stays where it was as far as it can.
void ResizePager(PagerState& state, TextFile& file, int rows, int cols);

// Line `top` first, as far as the file allows: never past the last full page.
void MoveTo(PagerState& state, TextFile& file, size_t top);

// The row (from 0) a line sought goes on: the top one unless -j said another.
size_t TargetRow(const PagerState& state);
// The line on that row.
inline size_t TargetLine(const PagerState& state) { return state.top + TargetRow(state); }

// Line `line` on the target row (the top one), the rows past the end left empty; the last
// line when the file is shorter. The place before is kept for ''.
void JumpTo(PagerState& state, TextFile& file, size_t line);

// The end of the file: its last full page, shown at once while the index is not done.
void GoToEnd(PagerState& state, TextFile& file);

// Once the file is indexed, a window at its end gets the numbers of its lines.
void NumberTheEnd(PagerState& state, TextFile& file);

// Takes one key. The file is looked at again first: what changed in it since is noticed.
void ApplyPagerKey(PagerState& state, TextFile& file, const PagerKey& key,
                   const SearchCancelled& cancelled = {});

// Looks whether the file changed: cut short, the window keeps within it and the status
// line says so; grown while following, the window goes to its new end. True when what is
// shown changed.
bool NoticeChange(PagerState& state, TextFile& file);

// "ROUTE.FD  line 1 of 174" ("ROUTE.FD  end of the file" while its lines are being
// counted), with the columns when scrolled sideways and any
// message after it; "/text" or "?text" while a search is typed. The count of lines
// is left out until the whole file is indexed. Never wider than the screen: the name
// goes first, then the columns; a message that still does not fit takes the line; the
// line numbers keep their end.
std::string PagerStatusText(const PagerState& state, TextFile& file);

// The help screen as shown `cols` wide: a line too long is wrapped at blanks, its rest
// indented.
std::vector<std::string> HelpRows(int cols);

}  // namespace talwick
