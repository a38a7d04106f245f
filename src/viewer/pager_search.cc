#include "viewer/pager_search.h"

#include <algorithm>
#include <optional>

#include "viewer/page_text.h"

namespace talwick {
namespace {

using Kind = PagerKey::Kind;
using Mode = PagerState::Mode;

// A hit left or right of the screen: the view goes sideways so that it stands on the
// screen, a quarter of the screen in from the left edge where the line allows.
void ShowHitColumns(PagerState& state, TextFile& file, const TextFile::Search& hit) {
  size_t col = file.ColumnAt(hit.line, hit.offset);
  size_t cols = static_cast<size_t>(state.cols);
  size_t width = std::min(ShownWidth(state.search), cols);
  if (col >= state.shift && col + width <= state.shift + cols) return;
  size_t context = cols / 4;
  state.shift = col > context ? col - context : 0;
}

// The `count`th hit from line `from` on (forward) or back (backward); its line is put on
// the top row, or the status line says why not.
void Search(PagerState& state, TextFile& file, std::optional<size_t> from, bool forward,
            size_t count, const SearchCancelled& cancelled) {
  TextFile::Search found;
  for (size_t hits = 0; hits < std::max<size_t>(count, 1); ++hits) {
    if (!from) {
      found.outcome = TextFile::Outcome::kNotFound;  // fewer hits than asked for
      break;
    }
    found = file.Find(state.search, *from, forward, cancelled);
    if (found.outcome != TextFile::Outcome::kFound) break;
    if (forward) {
      from = found.line + 1;
    } else {
      from = found.line > 0 ? std::optional(found.line - 1) : std::nullopt;
    }
  }
  switch (found.outcome) {
    case TextFile::Outcome::kCancelled:
      state.message = "Search cancelled";
      return;
    case TextFile::Outcome::kNotFound:
      state.message = "Pattern not found";
      return;
    case TextFile::Outcome::kFound:
      JumpTo(state, file, found.line);
      ShowHitColumns(state, file, found);
      return;
  }
}

// A new search: forward from the top line, backward from the bottom one; with less's -j,
// forward from the line after the target line.
void SearchNew(PagerState& state, TextFile& file, const SearchCancelled& cancelled) {
  if (state.jump_target && state.search_forward) {
    SearchAgain(state, file, state.search_forward, state.typed_count, cancelled);
    return;
  }
  size_t rows = static_cast<size_t>(TextRows(state));
  file.IndexThrough(state.top + rows - 1);
  size_t bottom = std::min(state.top + rows, std::max<size_t>(file.known_lines(), 1)) - 1;
  size_t from = state.search_forward ? state.top : std::max(bottom, state.top);
  Search(state, file, from, state.search_forward, state.typed_count, cancelled);
}

}  // namespace

void StartSearchText(PagerState& state, bool forward, size_t count) {
  state.mode = Mode::kTypingSearch;
  state.typed_forward = forward;
  state.typed_count = count;
  state.typed.clear();
}

void SearchAgain(PagerState& state, TextFile& file, bool forward, size_t count,
                 const SearchCancelled& cancelled) {
  if (state.search.empty()) {
    state.message = "Nothing to search for: press / first";
    return;
  }
  size_t from = TargetLine(state);
  if (forward) {
    Search(state, file, from + 1, true, count, cancelled);
  } else {
    Search(state, file, from > 0 ? std::optional(from - 1) : std::nullopt, false, count, cancelled);
  }
}

void TypeSearch(PagerState& state, TextFile& file, const PagerKey& key,
                const SearchCancelled& cancelled) {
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
    case Kind::kInterrupt:
      state.mode = Mode::kBrowsing;
      return;
    case Kind::kEnter:
      state.mode = Mode::kBrowsing;
      if (state.typed.empty()) {
        // An empty text repeats the last search, in the direction just typed.
        if (!state.search.empty()) state.search_forward = state.typed_forward;
        SearchAgain(state, file, state.typed_forward, state.typed_count, cancelled);
        return;
      }
      state.search = state.typed;
      state.search_forward = state.typed_forward;
      SearchNew(state, file, cancelled);
      return;
    default:
      return;
  }
}

}  // namespace talwick
