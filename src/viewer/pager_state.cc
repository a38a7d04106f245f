#include "viewer/pager_state.h"

#include <algorithm>

#include "viewer/page_text.h"

namespace talwick {
namespace {

using Kind = PagerKey::Kind;
using Mode = PagerState::Mode;

void MoveTo(PagerState& state, size_t top) { state.top = std::min(top, LastTop(state)); }

void MoveBy(PagerState& state, long delta) {
  long top = static_cast<long>(state.top) + delta;
  MoveTo(state, top < 0 ? 0 : static_cast<size_t>(top));
}

// Brings the next line holding the search text into view, from line `from` on.
void SearchFrom(PagerState& state, size_t from) {
  std::optional<size_t> line = FindLineWith(state.lines, state.search, from);
  if (!line) {
    state.message = "Not found: " + state.search;
    return;
  }
  state.hit = line;
  MoveTo(state, *line);
}

// `n` goes on after the last hit while it is in view; otherwise from the first line shown.
void SearchNext(PagerState& state) {
  if (state.search.empty()) {
    state.message = "Nothing to search for: press / first";
    return;
  }
  size_t shown_end = state.top + static_cast<size_t>(TextRows(state));
  bool hit_in_view = state.hit && *state.hit >= state.top && *state.hit < shown_end;
  SearchFrom(state, hit_in_view ? *state.hit + 1 : state.top);
}

void TypeSearch(PagerState& state, const PagerKey& key) {
  switch (key.kind) {
    case Kind::kCharacter:
      state.typed += static_cast<char>(key.ch);
      return;
    case Kind::kBackspace:
      if (state.typed.empty()) {
        state.mode = Mode::kBrowsing;
      } else {
        state.typed.pop_back();
      }
      return;
    case Kind::kEscape:
      state.mode = Mode::kBrowsing;
      return;
    case Kind::kEnter:
      state.mode = Mode::kBrowsing;
      if (state.typed.empty()) {
        if (!state.search.empty()) SearchNext(state);  // an empty text repeats the last
        return;
      }
      state.search = state.typed;
      state.hit.reset();
      SearchFrom(state, state.top);
      return;
    default:
      return;
  }
}

void Browse(PagerState& state, const PagerKey& key) {
  long page = TextRows(state);
  switch (key.kind) {
    case Kind::kUp:
      MoveBy(state, -1);
      return;
    case Kind::kDown:
    case Kind::kEnter:
      MoveBy(state, 1);
      return;
    case Kind::kPageUp:
      MoveBy(state, -page);
      return;
    case Kind::kPageDown:
      MoveBy(state, page);
      return;
    case Kind::kHome:
      MoveTo(state, 0);
      return;
    case Kind::kEnd:
      MoveTo(state, LastTop(state));
      return;
    case Kind::kEscape:
      state.mode = Mode::kDone;
      return;
    case Kind::kCharacter:
      break;
    default:
      return;
  }
  switch (key.ch) {
    case ' ':
      MoveBy(state, page);
      return;
    case 'q':
    case 'Q':
      state.mode = Mode::kDone;
      return;
    case '/':
      state.mode = Mode::kTypingSearch;
      state.typed.clear();
      return;
    case 'n':
      SearchNext(state);
      return;
    default:
      return;
  }
}

}  // namespace

PagerState MakePagerState(std::string name, std::vector<std::string> lines, int rows, int cols) {
  PagerState state;
  state.name = std::move(name);
  state.lines = std::move(lines);
  ResizePager(state, rows, cols);
  return state;
}

int TextRows(const PagerState& state) { return std::max(1, state.rows - 1); }

size_t LastTop(const PagerState& state) {
  size_t rows = static_cast<size_t>(TextRows(state));
  return state.lines.size() > rows ? state.lines.size() - rows : 0;
}

void ResizePager(PagerState& state, int rows, int cols) {
  state.rows = std::max(2, rows);
  state.cols = std::max(1, cols);
  MoveTo(state, state.top);
}

void ApplyPagerKey(PagerState& state, const PagerKey& key) {
  state.message.clear();
  if (state.mode == Mode::kTypingSearch) {
    TypeSearch(state, key);
  } else if (state.mode == Mode::kBrowsing) {
    Browse(state, key);
  }
}

std::string PagerStatusText(const PagerState& state) {
  if (state.mode == Mode::kTypingSearch) return "/" + state.typed;
  std::string status = state.name + "  ";
  size_t count = state.lines.size();
  if (count == 0) {
    status += "empty";
  } else {
    size_t last = std::min(count, state.top + static_cast<size_t>(TextRows(state)));
    status += "lines " + std::to_string(state.top + 1) + "-" + std::to_string(last) + " of " +
              std::to_string(count);
  }
  if (!state.message.empty()) status += "  " + state.message;
  return status;
}

}  // namespace talwick
