#include "viewer/pager_state.h"

#include <algorithm>
#include <limits>

#include "viewer/page_text.h"

namespace talwick {
namespace {

using Kind = PagerKey::Kind;
using Mode = PagerState::Mode;

// More digits than any file has lines; keeps the count clear of overflow.
constexpr size_t kMaxCountDigits = 15;
constexpr size_t kFarAway = std::numeric_limits<size_t>::max() / 4;

// Where a movement key takes the first line shown.
struct Motion {
  enum class Kind { kBy, kTo } kind;
  long long lines;  // kBy: down when positive; kTo: the line, from 0
};

Motion By(long long lines) { return {Motion::Kind::kBy, lines}; }
Motion To(long long line) { return {Motion::Kind::kTo, line}; }

// The movement a key asks for; `count` is a number typed before it (line keys move that
// many lines, g and G go to that line).
std::optional<Motion> MotionOf(const PagerKey& key, const PagerState& state,
                               std::optional<size_t> count) {
  long long page = TextRows(state);
  long long half = std::max(1LL, page / 2);
  long long lines = static_cast<long long>(count.value_or(1));
  long long line = count ? static_cast<long long>(std::max<size_t>(*count, 1)) - 1 : -1;
  switch (key.kind) {
    case Kind::kUp:
      return By(-lines);
    case Kind::kDown:
    case Kind::kEnter:
      return By(lines);
    case Kind::kPageUp:
      return By(-page);
    case Kind::kPageDown:
      return By(page);
    case Kind::kHome:
      return To(line >= 0 ? line : 0);
    case Kind::kEnd:
      return To(line >= 0 ? line : kFarAway);
    case Kind::kCharacter:
      break;
    default:
      return std::nullopt;
  }
  switch (key.ch) {
    case 'j':
    case 'e':
      return By(lines);
    case 'k':
    case 'y':
      return By(-lines);
    case 'f':
    case ' ':
      return By(page);
    case 'b':
      return By(-page);
    case 'd':
      return By(half);
    case 'u':
      return By(-half);
    case 'g':
    case '<':
      return To(line >= 0 ? line : 0);
    case 'G':
    case '>':
      return To(line >= 0 ? line : kFarAway);
    default:
      return std::nullopt;
  }
}

size_t Target(size_t top, const Motion& motion) {
  if (motion.kind == Motion::Kind::kTo) return static_cast<size_t>(motion.lines);
  if (motion.lines < 0) return top - std::min(top, static_cast<size_t>(-motion.lines));
  return std::min(top + static_cast<size_t>(motion.lines), kFarAway);
}

// Line `top` first, as far as the file allows: the window never goes past its end.
void MoveTo(PagerState& state, TextFile& file, size_t top) {
  size_t rows = static_cast<size_t>(TextRows(state));
  file.IndexThrough(std::min(top, kFarAway) + rows - 1);
  size_t known = file.known_lines();
  state.top = std::min(top, known > rows ? known - rows : 0);
}

void MoveHelp(PagerState& state, const Motion& motion) {
  size_t rows = static_cast<size_t>(TextRows(state));
  size_t count = HelpLines().size();
  state.help_top = std::min(Target(state.help_top, motion), count > rows ? count - rows : 0);
}

std::optional<size_t> TakeCount(PagerState& state) {
  if (state.count.empty()) return std::nullopt;
  size_t count = std::stoull(state.count);
  state.count.clear();
  return count;
}

void Search(PagerState& state, TextFile& file, std::optional<size_t> from, bool forward,
            const SearchCancelled& cancelled) {
  TextFile::Search found;
  if (from) found = file.Find(state.search, *from, forward, cancelled);
  switch (found.outcome) {
    case TextFile::Outcome::kCancelled:
      state.message = "Search cancelled";
      return;
    case TextFile::Outcome::kNotFound:
      state.message = "Not found: " + state.search;
      return;
    case TextFile::Outcome::kFound:
      state.hit = found.line;
      MoveTo(state, file, found.line);
      return;
  }
}

// A search on from the last hit while it is in view, otherwise from the window: forward
// from its first line, backward from the line above it.
void SearchAgain(PagerState& state, TextFile& file, bool forward,
                 const SearchCancelled& cancelled) {
  if (state.search.empty()) {
    state.message = "Nothing to search for: press / first";
    return;
  }
  size_t shown_end = state.top + static_cast<size_t>(TextRows(state));
  bool hit_in_view = state.hit && *state.hit >= state.top && *state.hit < shown_end;
  size_t from = hit_in_view ? *state.hit : state.top;
  if (forward) {
    Search(state, file, hit_in_view ? from + 1 : from, true, cancelled);
  } else {
    Search(state, file, from > 0 ? std::optional(from - 1) : std::nullopt, false, cancelled);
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
        SearchAgain(state, file, state.typed_forward, cancelled);
        return;
      }
      state.search = state.typed;
      state.search_forward = state.typed_forward;
      state.hit.reset();
      SearchAgain(state, file, state.search_forward, cancelled);
      return;
    default:
      return;
  }
}

// Left and right by half a screen; right only while a line shown reaches past the edge.
void Sideways(PagerState& state, TextFile& file, bool right) {
  size_t half = static_cast<size_t>(std::max(1, state.cols / 2));
  if (!right) {
    state.shift -= std::min(state.shift, half);
    return;
  }
  size_t edge = state.shift + static_cast<size_t>(state.cols);
  for (const std::string& line :
       file.ReadLines(state.top, static_cast<size_t>(TextRows(state)), edge + 1)) {
    if (ShownWidth(line) > edge) {
      state.shift += half;
      return;
    }
  }
}

void Help(PagerState& state, const PagerKey& key) {
  if (key.kind == Kind::kRedraw) {
    state.redraw = true;
  } else if (key.kind == Kind::kEscape ||
             (key.kind == Kind::kCharacter && (key.ch == 'q' || key.ch == 'Q'))) {
    state.mode = Mode::kBrowsing;
  } else if (std::optional<Motion> motion = MotionOf(key, state, std::nullopt)) {
    MoveHelp(state, *motion);
  }
}

void Browse(PagerState& state, TextFile& file, const PagerKey& key,
            const SearchCancelled& cancelled) {
  bool is_char = key.kind == Kind::kCharacter;
  std::uint8_t prefix = state.prefix;
  state.prefix = 0;
  if (is_char &&
      ((prefix == ':' && (key.ch == 'q' || key.ch == 'Q')) || (prefix == 'Z' && key.ch == 'Z'))) {
    state.mode = Mode::kDone;
    return;
  }
  if (is_char && key.ch >= '0' && key.ch <= '9') {
    if (state.count.size() < kMaxCountDigits) state.count += static_cast<char>(key.ch);
    return;
  }
  std::optional<size_t> count = TakeCount(state);
  if (std::optional<Motion> motion = MotionOf(key, state, count)) {
    size_t target = Target(state.top, *motion);
    if (target == kFarAway) file.IndexStep();  // a small file is indexed by then
    if (target == kFarAway && !file.indexed()) {
      // The end is shown at once; the index pass brings its line numbers later.
      state.at_end = true;
      return;
    }
    MoveTo(state, file, target);
    return;
  }
  switch (key.kind) {
    case Kind::kLeft:
    case Kind::kRight:
      Sideways(state, file, key.kind == Kind::kRight);
      return;
    case Kind::kRedraw:
      state.redraw = true;
      return;
    case Kind::kCharacter:
      break;
    default:
      return;  // Escape and Ctrl-C only drop a count or a prefix
  }
  switch (key.ch) {
    case 'q':
    case 'Q':
      state.mode = Mode::kDone;
      return;
    case ':':
    case 'Z':
      state.prefix = key.ch;
      return;
    case '/':
    case '?':
      state.mode = Mode::kTypingSearch;
      state.typed_forward = key.ch == '/';
      state.typed.clear();
      return;
    case 'n':
    case 'N':
      SearchAgain(state, file, state.search_forward == (key.ch == 'n'), cancelled);
      return;
    case 'h':
    case 'H':
      state.mode = Mode::kHelp;
      state.help_top = 0;
      return;
    default:
      return;
  }
}

}  // namespace

PagerState MakePagerState(std::string name, int rows, int cols) {
  PagerState state;
  state.name = std::move(name);
  state.rows = std::max(2, rows);
  state.cols = std::max(1, cols);
  return state;
}

int TextRows(const PagerState& state) { return std::max(1, state.rows - 1); }

void ResizePager(PagerState& state, TextFile& file, int rows, int cols) {
  state.rows = std::max(2, rows);
  state.cols = std::max(1, cols);
  if (!state.at_end) MoveTo(state, file, state.top);
  MoveHelp(state, By(0));
}

void NumberTheEnd(PagerState& state, TextFile& file) {
  if (!state.at_end || !file.indexed()) return;
  state.at_end = false;
  MoveTo(state, file, kFarAway);
}

void ApplyPagerKey(PagerState& state, TextFile& file, const PagerKey& key,
                   const SearchCancelled& cancelled) {
  state.message.clear();
  // Every key but the first ones after End goes from a known line.
  if (state.at_end) {
    file.LineCount();
    NumberTheEnd(state, file);
  }
  switch (state.mode) {
    case Mode::kTypingSearch:
      TypeSearch(state, file, key, cancelled);
      return;
    case Mode::kHelp:
      Help(state, key);
      return;
    case Mode::kBrowsing:
      Browse(state, file, key, cancelled);
      return;
    case Mode::kDone:
      return;
  }
}

std::string PagerStatusText(const PagerState& state, TextFile& file) {
  size_t rows = static_cast<size_t>(TextRows(state));
  auto range = [&](size_t top, size_t count, bool counted) {
    size_t last = std::min(count, top + rows);
    std::string text = "lines " + std::to_string(top + 1) + "-" + std::to_string(last);
    if (counted) text += " of " + std::to_string(count);
    return text;
  };
  switch (state.mode) {
    case Mode::kTypingSearch:
      return (state.typed_forward ? "/" : "?") + state.typed;
    case Mode::kHelp:
      return "Help  " + range(state.help_top, HelpLines().size(), true) + "  q leaves the help";
    default:
      break;
  }
  std::string status = state.name + "  ";
  if (state.at_end) return status + "end of the file";
  file.IndexThrough(state.top + rows - 1);
  size_t known = file.known_lines();
  status += known == 0 ? "empty" : range(state.top, known, file.indexed());
  if (state.shift > 0) {
    status += "  columns " + std::to_string(state.shift + 1) + "-" +
              std::to_string(state.shift + static_cast<size_t>(state.cols));
  }
  if (!state.count.empty()) status += "  " + state.count;
  if (!state.message.empty()) status += "  " + state.message;
  return status;
}

const std::vector<std::string_view>& HelpLines() {
  static const std::vector<std::string_view> lines = {
      "Keys of the viewer",
      "",
      "  j  e  Down  Enter    one line down (a number typed first: that many)",
      "  k  y  Up             one line up (a number typed first: that many)",
      "  f  Space  PgDn       one page down",
      "  b  PgUp              one page up",
      "  d                    half a page down",
      "  u                    half a page up",
      "  g  <  Home           the first line (a number typed first: that line)",
      "  G  >  End            the last line (a number typed first: that line)",
      "  Right  Left          half a screen sideways, for long lines",
      "",
      "  /text Enter          search forward for the text",
      "  ?text Enter          search backward for the text",
      "  n                    the next hit, the same way",
      "  N                    the next hit, the other way",
      "  Esc  Ctrl-C          cancel the search being typed",
      "  Ctrl-C               stop a long search",
      "",
      "  h  H                 this help; q leaves it",
      "  Ctrl-L               draw the screen anew",
      "  Ctrl-Z               suspend the viewer, where the shell allows it",
      "  q  Q  :q  ZZ         leave the viewer",
      "",
      "Searches find letters without regard to case. The status line shows",
      "the file's name, the lines shown and how many lines the file has.",
  };
  return lines;
}

}  // namespace talwick
