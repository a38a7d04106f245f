// What the viewer shows and how keys move it: no terminal involved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/pager_keys.h"
#include "viewer/text_file.h"

namespace talwick {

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
  size_t top = 0;  // the first line shown
  // The window shows the file's last lines, read back from its end, before the index
  // has come so far that their numbers are known; `top` waits for them.
  bool at_end = false;
  size_t shift = 0;  // columns scrolled off to the left
  Mode mode = Mode::kBrowsing;
  std::string typed;          // the search text so far, while typing
  bool typed_forward = true;  // typed after `/` rather than `?`
  size_t typed_count = 1;     // the number typed before `/` or `?`: which hit
  std::string search;         // the last text searched for
  bool search_forward = true;
  // The line the last search brought into view, while the window has not moved since;
  // `n` and `N` go on from it (otherwise from the first line shown).
  std::optional<size_t> target;
  std::string message;      // shown on the status line until the next key
  std::string count;        // digits typed before a command
  std::uint8_t prefix = 0;  // `:`, `Z` or a command the viewer lacks, waiting for its key
  // The lines of a page (z, w), a half page (d, u) and a sideways step (Right, Left), once
  // a number typed before them has set them.
  std::optional<size_t> page;
  std::optional<size_t> half;
  std::optional<size_t> sideways;
  bool following = false;  // F: the end is kept in view as the file grows
  size_t help_top = 0;     // the first help row shown
  bool redraw = false;     // the whole screen is to be sent anew (Ctrl-L)
};

// Asked between stretches of a long search; true stops it.
using SearchCancelled = std::function<bool()>;

PagerState MakePagerState(std::string name, int rows, int cols);

int TextRows(const PagerState& state);

// The terminal's new size; the window stays where it was as far as it can.
void ResizePager(PagerState& state, TextFile& file, int rows, int cols);

// Once the file is indexed, a window at its end gets the numbers of its lines.
void NumberTheEnd(PagerState& state, TextFile& file);

// Takes one key. The file is looked at again first: what changed in it since is noticed.
void ApplyPagerKey(PagerState& state, TextFile& file, const PagerKey& key,
                   const SearchCancelled& cancelled = {});

// Looks whether the file changed: cut short, the window keeps within it and the status
// line says so; grown while following, the window goes to its new end. True when what is
// shown changed.
bool NoticeChange(PagerState& state, TextFile& file);

// "ROUTE.FD  lines 1-24 of 174" ("ROUTE.FD  end of the file" while its lines are being
// counted), with the columns when scrolled sideways and any
// message after it; "/text" or "?text" while a search is typed. The count of lines
// is left out until the whole file is indexed. Never wider than the screen: the name
// goes first, then the columns; a message that still does not fit takes the line; the
// line numbers keep their end.
std::string PagerStatusText(const PagerState& state, TextFile& file);

// The help screen, one line each.
const std::vector<std::string_view>& HelpLines();
// The help screen as shown `cols` wide: a line too long is wrapped at blanks, its rest
// indented.
std::vector<std::string> HelpRows(int cols);

}  // namespace talwick
