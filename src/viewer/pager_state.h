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
  std::string search;         // the last text searched for
  bool search_forward = true;
  std::optional<size_t> hit;  // the line of the last hit
  std::string message;        // shown on the status line until the next key
  std::string count;          // digits typed before a command
  std::uint8_t prefix = 0;    // `:` or `Z`, waiting for the `q` or `Z` that leaves
  size_t help_top = 0;        // the first help line shown
  bool redraw = false;        // the whole screen is to be sent anew (Ctrl-L)
};

// Asked between stretches of a long search; true stops it.
using SearchCancelled = std::function<bool()>;

PagerState MakePagerState(std::string name, int rows, int cols);

int TextRows(const PagerState& state);

// The terminal's new size; the window stays where it was as far as it can.
void ResizePager(PagerState& state, TextFile& file, int rows, int cols);

// Once the file is indexed, a window at its end gets the numbers of its lines.
void NumberTheEnd(PagerState& state, TextFile& file);

void ApplyPagerKey(PagerState& state, TextFile& file, const PagerKey& key,
                   const SearchCancelled& cancelled = {});

// "ROUTE.FD  lines 1-24 of 174" ("ROUTE.FD  end of the file" while its lines are being
// counted), with the columns when scrolled sideways and any
// message after it; "/text" or "?text" while a search is typed. The count of lines
// is left out until the whole file is indexed.
std::string PagerStatusText(const PagerState& state, TextFile& file);

// The help screen, one line each.
const std::vector<std::string_view>& HelpLines();

}  // namespace talwick
