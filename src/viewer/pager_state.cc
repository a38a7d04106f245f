#include "viewer/pager_state.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "viewer/page_text.h"

namespace talwick {
namespace {

using Kind = PagerKey::Kind;
using Mode = PagerState::Mode;

// More digits than any file has lines; keeps the count clear of overflow.
constexpr size_t kMaxCountDigits = 15;
constexpr size_t kFarAway = std::numeric_limits<size_t>::max() / 4;
constexpr char kNoSuchKey[] = "no such key";

constexpr std::uint8_t Ctrl(char letter) { return static_cast<std::uint8_t>(letter & 0x1F); }

// Where a movement key takes the first line shown.
struct Motion {
  enum class Kind { kBy, kTo } kind;
  long long lines;  // kBy: down when positive; kTo: the line, from 0
};

Motion By(long long lines) { return {Motion::Kind::kBy, lines}; }
Motion To(long long line) { return {Motion::Kind::kTo, line}; }

long long Lines(size_t n) { return static_cast<long long>(std::min(n, kFarAway)); }

// What a key does, named once for all the ways of typing it.
enum class Command {
  kNone,
  kLineDown,
  kLineUp,
  kPageDown,
  kPageUp,
  kWindowDown,  // z: a page down; a number sets the page
  kWindowUp,    // w
  kHalfDown,
  kHalfUp,
  kFirst,
  kLast,
  kLeft,
  kRight,
  kLeftEdge,
  kFollow,
  kWhere,
  kSearchForward,
  kSearchBackward,
  kNext,
  kPrevious,
  kHelp,
  kRedraw,
  kQuit,
  kPrefix,     // `:` or `Z`, waiting for the key that finishes it
  kTakesKey,   // a command the viewer lacks that takes one more key (m, ', -)
  kTakesLine,  // a command the viewer lacks that takes a line (&, !, +, |)
  kNothing,    // Escape, Ctrl-C: drops a number typed, says nothing
};

Command CharacterCommand(std::uint8_t ch) {
  switch (ch) {
    case 'j':
    case 'e':
      return Command::kLineDown;
    case 'k':
    case 'y':
      return Command::kLineUp;
    case 'f':
    case ' ':
      return Command::kPageDown;
    case 'b':
      return Command::kPageUp;
    case 'z':
      return Command::kWindowDown;
    case 'w':
      return Command::kWindowUp;
    case 'd':
      return Command::kHalfDown;
    case 'u':
      return Command::kHalfUp;
    case 'g':
    case '<':
      return Command::kFirst;
    case 'G':
    case '>':
      return Command::kLast;
    case 'F':
      return Command::kFollow;
    case '=':
      return Command::kWhere;
    case '/':
      return Command::kSearchForward;
    case '?':
      return Command::kSearchBackward;
    case 'n':
      return Command::kNext;
    case 'N':
      return Command::kPrevious;
    case 'h':
    case 'H':
      return Command::kHelp;
    case 'r':
      return Command::kRedraw;
    case 'q':
    case 'Q':
      return Command::kQuit;
    case ':':
    case 'Z':
      return Command::kPrefix;
    case 'm':
    case 'M':
    case '\'':
    case '-':
    case '_':
      return Command::kTakesKey;
    case '&':
    case '!':
    case '+':
    case '|':
    case '#':
      return Command::kTakesLine;
    default:
      return Command::kNone;
  }
}

Command ControlCommand(std::uint8_t ch) {
  switch (ch) {
    case Ctrl('E'):
    case Ctrl('N'):
      return Command::kLineDown;
    case Ctrl('Y'):
    case Ctrl('P'):
    case Ctrl('K'):
      return Command::kLineUp;
    case Ctrl('F'):
    case Ctrl('V'):
      return Command::kPageDown;
    case Ctrl('B'):
      return Command::kPageUp;
    case Ctrl('D'):
      return Command::kHalfDown;
    case Ctrl('U'):
      return Command::kHalfUp;
    case Ctrl('G'):
      return Command::kWhere;
    case Ctrl('R'):
      return Command::kRedraw;
    default:
      return Command::kNone;
  }
}

// ESC and a key, as less names them.
Command AltCommand(std::uint8_t ch) {
  switch (ch) {
    case 'v':
      return Command::kPageUp;
    case ' ':
      return Command::kPageDown;
    case '<':
      return Command::kFirst;
    case '>':
      return Command::kLast;
    case '(':
      return Command::kLeft;
    case ')':
      return Command::kRight;
    case '{':
      return Command::kLeftEdge;
    case 'n':
      return Command::kNext;
    case 'N':
      return Command::kPrevious;
    default:
      return Command::kNone;
  }
}

Command CommandOf(const PagerKey& key) {
  switch (key.kind) {
    case Kind::kCharacter:
      return CharacterCommand(key.ch);
    case Kind::kControl:
      return ControlCommand(key.ch);
    case Kind::kAlt:
      return AltCommand(key.ch);
    case Kind::kUp:
      return Command::kLineUp;
    case Kind::kDown:
    case Kind::kEnter:
      return Command::kLineDown;
    case Kind::kPageUp:
      return Command::kPageUp;
    case Kind::kPageDown:
      return Command::kPageDown;
    case Kind::kHome:
      return Command::kFirst;
    case Kind::kEnd:
      return Command::kLast;
    case Kind::kLeft:
      return Command::kLeft;
    case Kind::kRight:
      return Command::kRight;
    case Kind::kRedraw:
      return Command::kRedraw;
    case Kind::kEscape:
    case Kind::kInterrupt:
      return Command::kNothing;
    case Kind::kBackspace:
    case Kind::kOther:
      return Command::kNone;
  }
  return Command::kNone;
}

// The movement a command asks for; `count` is a number typed before it, by less's rules:
// the line commands move that many lines, the page ones too, g and G go to that line;
// z, w, d and u keep it as their new size.
std::optional<Motion> MotionOf(Command command, PagerState& state, std::optional<size_t> count) {
  size_t rows = static_cast<size_t>(TextRows(state));
  size_t page = state.page.value_or(rows);
  size_t half = state.half.value_or(std::max<size_t>(1, rows / 2));
  long long line = count ? Lines(std::max<size_t>(*count, 1)) - 1 : -1;
  switch (command) {
    case Command::kLineDown:
      return By(Lines(count.value_or(1)));
    case Command::kLineUp:
      return By(-Lines(count.value_or(1)));
    case Command::kPageDown:
      return By(Lines(count.value_or(page)));
    case Command::kPageUp:
      return By(-Lines(count.value_or(page)));
    case Command::kWindowDown:
    case Command::kWindowUp:
      if (count) state.page = std::max<size_t>(*count, 1);
      return By((command == Command::kWindowDown ? 1 : -1) * Lines(state.page.value_or(rows)));
    case Command::kHalfDown:
    case Command::kHalfUp:
      if (count) state.half = std::max<size_t>(*count, 1);
      return By((command == Command::kHalfDown ? 1 : -1) * Lines(state.half.value_or(half)));
    case Command::kFirst:
      return To(line >= 0 ? line : 0);
    case Command::kLast:
      return To(line >= 0 ? line : Lines(kFarAway));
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

// Moves the window; the end of a file still being indexed is shown at once, its line
// numbers coming with the index pass.
void Move(PagerState& state, TextFile& file, const Motion& motion) {
  size_t target = Target(state.top, motion);
  if (target == kFarAway) file.IndexStep();  // a small file is indexed by then
  if (target == kFarAway && !file.indexed()) {
    state.at_end = true;
    return;
  }
  MoveTo(state, file, target);
}

void MoveHelp(PagerState& state, const Motion& motion) {
  size_t rows = static_cast<size_t>(TextRows(state));
  size_t count = HelpRows(state.cols).size();
  state.help_top = std::min(Target(state.help_top, motion), count > rows ? count - rows : 0);
}

std::optional<size_t> TakeCount(PagerState& state) {
  if (state.count.empty()) return std::nullopt;
  size_t count = std::stoull(state.count);
  state.count.clear();
  return count;
}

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

// The `count`th hit from line `from` on (forward) or back (backward); the window is
// brought to it, or the status line says why not.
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
      state.message = "Not found: " + state.search;
      return;
    case TextFile::Outcome::kFound:
      MoveTo(state, file, found.line);
      state.target = found.line;
      ShowHitColumns(state, file, found);
      return;
  }
}

// The line searches go on from: the one the last search brought into view, or else the
// first line shown.
size_t TargetLine(const PagerState& state) {
  size_t shown_end = state.top + static_cast<size_t>(TextRows(state));
  if (state.target && *state.target >= state.top && *state.target < shown_end) {
    return *state.target;
  }
  return state.top;
}

// n and N: from the line after the target line forward, from the line before it back.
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

// A new search: forward from the first line shown, backward from the last.
void SearchNew(PagerState& state, TextFile& file, const SearchCancelled& cancelled) {
  size_t rows = static_cast<size_t>(TextRows(state));
  file.IndexThrough(state.top + rows - 1);
  size_t last = std::min(state.top + rows, std::max<size_t>(file.known_lines(), 1)) - 1;
  size_t from = state.search_forward ? state.top : last;
  Search(state, file, from, state.search_forward, state.typed_count, cancelled);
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

// The text typed after a command the viewer lacks, up to Enter: none of it is a key.
void SkipLine(PagerState& state, const PagerKey& key) {
  switch (key.kind) {
    case Kind::kCharacter:
      state.typed += static_cast<char>(key.ch);
      return;
    case Kind::kBackspace:
      if (state.typed.size() > 1) {
        state.typed.pop_back();
        return;
      }
      break;
    case Kind::kEnter:
      state.message = kNoSuchKey;
      break;
    case Kind::kEscape:
    case Kind::kInterrupt:
      break;
    default:
      return;
  }
  state.mode = Mode::kBrowsing;
  state.typed.clear();
}

// Left and right by half a screen, or by the number typed (which then stays the step);
// right only while a line shown reaches past the edge.
void Sideways(PagerState& state, TextFile& file, bool right, std::optional<size_t> count) {
  if (count) state.sideways = std::max<size_t>(*count, 1);
  size_t step = state.sideways.value_or(static_cast<size_t>(std::max(1, state.cols / 2)));
  if (!right) {
    state.shift -= std::min(state.shift, step);
    return;
  }
  size_t edge = state.shift + static_cast<size_t>(state.cols);
  for (const LinePiece& line :
       file.ReadLines(state.top, static_cast<size_t>(TextRows(state)), ColumnWindow{edge, 1})) {
    if (!line.text.empty()) {
      state.shift = std::min(state.shift + step, kFarAway);
      return;
    }
  }
}

// = and Ctrl-G: where the window stands in the file.
void SayWhere(PagerState& state, TextFile& file) {
  size_t rows = static_cast<size_t>(TextRows(state));
  std::uint64_t size = file.size();
  std::uint64_t end = state.at_end ? size : file.StartOf(state.top + rows);
  std::string where = "byte " + std::to_string(end) + " of " + std::to_string(size);
  if (size > 0) where += ", " + std::to_string(end * 100 / size) + "%";
  state.message = where;
}

void Help(PagerState& state, const PagerKey& key) {
  Command command = CommandOf(key);
  if (command == Command::kRedraw) {
    state.redraw = true;
  } else if (key.kind == Kind::kEscape || command == Command::kQuit) {
    state.mode = Mode::kBrowsing;
  } else if (std::optional<Motion> motion = MotionOf(command, state, std::nullopt)) {
    MoveHelp(state, *motion);
  }
}

// The key after `:` or `Z`, or after a command the viewer lacks that takes one.
void FinishPrefix(PagerState& state, TextFile& file, std::uint8_t prefix, const PagerKey& key) {
  bool is_char = key.kind == Kind::kCharacter;
  if (is_char &&
      ((prefix == ':' && (key.ch == 'q' || key.ch == 'Q')) || (prefix == 'Z' && key.ch == 'Z'))) {
    state.mode = Mode::kDone;
  } else if (prefix == ':' && is_char && (key.ch == 'e' || key.ch == 't')) {
    state.mode = Mode::kSkippingLine;  // :e and :t take a name
    state.typed = {':', static_cast<char>(key.ch)};
  } else if (prefix == ':' && is_char && key.ch == 'f') {
    SayWhere(state, file);
  } else if (key.kind != Kind::kEscape && key.kind != Kind::kInterrupt) {
    state.message = kNoSuchKey;
  }
}

void Browse(PagerState& state, TextFile& file, const PagerKey& key,
            const SearchCancelled& cancelled) {
  bool is_char = key.kind == Kind::kCharacter;
  if (std::uint8_t prefix = std::exchange(state.prefix, 0)) {
    state.count.clear();
    FinishPrefix(state, file, prefix, key);
    return;
  }
  if (is_char && key.ch >= '0' && key.ch <= '9') {
    if (state.count.size() < kMaxCountDigits) state.count += static_cast<char>(key.ch);
    return;
  }
  std::optional<size_t> count = TakeCount(state);
  Command command = CommandOf(key);
  if (std::optional<Motion> motion = MotionOf(command, state, count)) {
    state.target.reset();
    Move(state, file, *motion);
    return;
  }
  switch (command) {
    case Command::kLeft:
    case Command::kRight:
      Sideways(state, file, command == Command::kRight, count);
      return;
    case Command::kLeftEdge:
      state.shift = 0;
      return;
    case Command::kFollow:
      state.following = true;
      state.target.reset();
      Move(state, file, To(Lines(kFarAway)));
      return;
    case Command::kWhere:
      SayWhere(state, file);
      return;
    case Command::kSearchForward:
    case Command::kSearchBackward:
      state.mode = Mode::kTypingSearch;
      state.typed_forward = command == Command::kSearchForward;
      state.typed_count = count.value_or(1);
      state.typed.clear();
      return;
    case Command::kNext:
    case Command::kPrevious:
      SearchAgain(state, file, state.search_forward == (command == Command::kNext),
                  count.value_or(1), cancelled);
      return;
    case Command::kHelp:
      state.mode = Mode::kHelp;
      state.help_top = 0;
      return;
    case Command::kRedraw:
      state.redraw = true;
      return;
    case Command::kQuit:
      state.mode = Mode::kDone;
      return;
    case Command::kPrefix:
    case Command::kTakesKey:
      state.prefix = key.ch;
      return;
    case Command::kTakesLine:
      state.mode = Mode::kSkippingLine;
      state.typed = std::string(1, static_cast<char>(key.ch));
      return;
    case Command::kNothing:
      return;  // Escape and Ctrl-C only drop a count
    default:
      state.message = kNoSuchKey;
      return;
  }
}

// `text` cut to `cols`, its end kept.
std::string KeepEnd(std::string text, size_t cols) {
  if (text.size() > cols) text.erase(0, text.size() - cols);
  return text;
}

// A part of the status line, and when it goes if the line is too wide: lower first.
struct Part {
  std::string text;
  int drop = 0;
};
constexpr int kKept = 100;  // the line numbers: cut, never dropped

// The parts in their order, then the message; parts dropped while too wide. A message
// that still does not fit takes the line alone, cut to it; without one the line keeps
// its end.
std::string Fit(std::vector<Part> parts, std::string_view message, size_t cols) {
  auto joined = [&] {
    std::string text;
    for (const Part& part : parts) {
      if (!part.text.empty()) text += (text.empty() ? "" : "  ") + part.text;
    }
    if (!message.empty()) text += (text.empty() ? "" : "  ") + std::string(message);
    return text;
  };
  for (std::string text = joined();; text = joined()) {
    if (text.size() <= cols) return text;
    auto first = std::min_element(parts.begin(), parts.end(),
                                  [](const Part& a, const Part& b) { return a.drop < b.drop; });
    if (first == parts.end() || first->drop >= kKept) break;
    parts.erase(first);
  }
  if (!message.empty()) return std::string(message.substr(0, cols));
  return KeepEnd(joined(), cols);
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

bool NoticeChange(PagerState& state, TextFile& file) {
  switch (file.Recheck()) {
    case TextFile::Change::kNone:
      return false;
    case TextFile::Change::kShorter:
      state.message = "the file is shorter now";
      state.target.reset();
      if (!state.at_end) MoveTo(state, file, state.top);
      return true;
    case TextFile::Change::kLonger:
      if (!state.following) return true;  // the count of lines waits for the index
      file.LineCount();
      state.at_end = false;
      MoveTo(state, file, kFarAway);
      return true;
  }
  return false;
}

void ApplyPagerKey(PagerState& state, TextFile& file, const PagerKey& key,
                   const SearchCancelled& cancelled) {
  state.message.clear();
  NoticeChange(state, file);
  // Any key stops following the end; Ctrl-C does nothing else.
  if (std::exchange(state.following, false) && key.kind == Kind::kInterrupt) return;
  // Every key but the first ones after End goes from a known line.
  if (state.at_end) {
    file.LineCount();
    NumberTheEnd(state, file);
  }
  switch (state.mode) {
    case Mode::kTypingSearch:
      TypeSearch(state, file, key, cancelled);
      return;
    case Mode::kSkippingLine:
      SkipLine(state, key);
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
  size_t cols = static_cast<size_t>(state.cols);
  auto range = [&](size_t top, size_t count, bool counted) {
    size_t last = std::min(count, top + rows);
    std::string text = "lines " + std::to_string(top + 1) + "-" + std::to_string(last);
    if (counted) text += " of " + std::to_string(count);
    return text;
  };
  switch (state.mode) {
    case Mode::kTypingSearch:
      return KeepEnd((state.typed_forward ? "/" : "?") + state.typed, cols);
    case Mode::kSkippingLine:
      return KeepEnd(state.typed, cols);
    case Mode::kHelp:
      return Fit({{"Help", 0}, {range(state.help_top, HelpRows(state.cols).size(), true), kKept}},
                 "q leaves the help", cols);
    default:
      break;
  }
  std::string message = state.following && state.message.empty()
                            ? std::string("following the end: Ctrl-C stops")
                            : state.message;
  if (state.at_end) return Fit({{state.name, 0}, {"end of the file", kKept}}, message, cols);
  file.IndexThrough(state.top + rows - 1);
  size_t known = file.known_lines();
  std::string where = known == 0 ? "empty" : range(state.top, known, file.indexed());
  std::string columns;
  if (state.shift > 0) {
    columns =
        "columns " + std::to_string(state.shift + 1) + "-" + std::to_string(state.shift + cols);
  }
  if (!state.count.empty()) where += "  " + state.count;
  return Fit({{state.name, 0}, {where, kKept}, {columns, 1}}, message, cols);
}

const std::vector<std::string_view>& HelpLines() {
  static const std::vector<std::string_view> lines = {
      "Keys of the viewer. N is a number typed before the key.",
      "",
      "  j  e  ^E  ^N  Down  Enter  one line down, or N lines",
      "  k  y  ^Y  ^P  ^K  Up       one line up, or N lines",
      "  f  ^F  ^V  Space  PgDn     one page down, or N lines",
      "  b  ^B  ESC v  PgUp         one page up, or N lines",
      "  z  w                       a page down, up; N sets the page",
      "  d  ^D                      half a page down; N sets the half",
      "  u  ^U                      half a page up; N sets the half",
      "  g  <  ESC <  Home          the first line, or line N",
      "  G  >  ESC >  End           the last line, or line N",
      "  F                          follow the end as the file grows;",
      "                             Ctrl-C stops",
      "  Right  Left  ESC )  ESC (  half a screen sideways, or N",
      "                             columns; N sets the step",
      "  ESC {                      back to the first column",
      "  =  ^G  :f                  where the window is in the file",
      "",
      "  /text Enter                search forward for the text,",
      "                             from the first line shown",
      "  ?text Enter                search backward, from the last",
      "  n                          the next hit, the same way",
      "  N                          the next hit, the other way",
      "                             (N before /, ?, n or N: the Nth)",
      "  Esc  Ctrl-C                cancel the search being typed",
      "  Ctrl-C                     stop a long search",
      "",
      "  h  H                       this help; q leaves it",
      "  r  ^R  ^L                  draw the screen anew",
      "  Ctrl-Z                     suspend the viewer, where the",
      "                             shell allows it",
      "  q  Q  :q  ZZ               leave the viewer",
      "",
      "Searches find letters without regard to case. The status line",
      "shows the file's name, the lines shown and how many lines the",
      "file has. Another key is no key of the viewer: it does nothing.",
  };
  return lines;
}

std::vector<std::string> HelpRows(int cols) {
  size_t width = static_cast<size_t>(std::max(1, cols));
  std::vector<std::string> rows;
  for (std::string_view line : HelpLines()) {
    // What is wrapped goes on under the line's text, as far in as the screen allows.
    size_t text_at = line.find_first_not_of(' ');
    size_t indent = std::min(text_at == std::string_view::npos ? 0 : text_at + 2, width / 4);
    std::string row(line);
    bool wrapped = false;
    while (row.size() > width) {
      size_t cut = row.rfind(' ', width);
      if (cut == std::string::npos || cut <= indent) cut = width;  // a word wider than the screen
      rows.push_back(row.substr(0, cut));
      wrapped = true;
      size_t rest = row.find_first_not_of(' ', cut);
      row = rest == std::string::npos ? std::string() : std::string(indent, ' ') + row.substr(rest);
    }
    if (!wrapped || !row.empty()) rows.push_back(row);
  }
  return rows;
}

}  // namespace talwick
