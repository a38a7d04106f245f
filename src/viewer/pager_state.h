// What the viewer shows and how keys move it: no terminal involved.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "viewer/pager_keys.h"

namespace talwick {

struct PagerState {
  enum class Mode {
    kBrowsing,
    kTypingSearch,  // the search text is being typed on the status line
    kDone,
  };
  std::string name;  // the file's name as it lies in the directory
  std::vector<std::string> lines;
  // The whole terminal: every row but the last shows text, the last is the status line.
  int rows = 24;
  int cols = 80;
  size_t top = 0;  // the first line shown
  Mode mode = Mode::kBrowsing;
  std::string typed;          // the search text so far, while typing
  std::string search;         // the last text searched for
  std::optional<size_t> hit;  // the line of the last hit
  std::string message;        // shown on the status line until the next key
};

PagerState MakePagerState(std::string name, std::vector<std::string> lines, int rows, int cols);

int TextRows(const PagerState& state);
// The highest first line: the one that shows the file's end on the last text row.
size_t LastTop(const PagerState& state);

// The terminal's new size; the window stays where it was as far as it can.
void ResizePager(PagerState& state, int rows, int cols);

void ApplyPagerKey(PagerState& state, const PagerKey& key);

// "ROUTE.FD  lines 1-24 of 174", any message after it; "/text" while a search is typed.
std::string PagerStatusText(const PagerState& state);

}  // namespace talwick
