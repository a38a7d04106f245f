#include "viewer/pager_commands.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "viewer/page_text.h"
#include "viewer/pager_search.h"

namespace talwick {
namespace {

using Kind = PagerKey::Kind;
using Mode = PagerState::Mode;
using C = Command;
using R = CountRule;

// More digits than any file has lines; keeps the count clear of overflow.
constexpr size_t kMaxCountDigits = 15;
constexpr size_t kFarAway = std::numeric_limits<size_t>::max() / 4;
constexpr char kNoSuchKey[] = "no such key";
constexpr char kMarkNotSet[] = "Mark not set";
// A huge file the index pass has not gone through yet, so far as a key asks.
constexpr char kNotThereYet[] = "not read so far yet: try again in a moment";
// The options of less that take a value after their letter, up to Enter.
constexpr std::string_view kOptionsWithValue = "bhjkoOpPtTxyz#D";

std::optional<size_t> TakeCount(PagerState& state) {
  if (state.count.empty()) return std::nullopt;
  size_t count = std::stoull(state.count);
  state.count.clear();
  return count;
}

size_t Rows(const PagerState& state) { return static_cast<size_t>(TextRows(state)); }

// The lines a movement key moves by the rule of its count.
size_t LinesToMove(PagerState& state, CountRule rule, std::optional<size_t> count) {
  switch (rule) {
    case R::kLinesOrPage:
      return count.value_or(state.page.value_or(Rows(state)));
    case R::kSetsPage:
      if (count) state.page = std::max<size_t>(*count, 1);
      return state.page.value_or(Rows(state));
    case R::kSetsHalf:
      // Half the screen, rounded up, as less counts it.
      if (count) state.half = std::max<size_t>(*count, 1);
      return state.half.value_or(static_cast<size_t>(state.rows + 1) / 2);
    default:
      return count.value_or(1);
  }
}

void Forward(PagerState& state, TextFile& file, size_t lines, bool past_end) {
  size_t rows = Rows(state);
  size_t wanted = std::min(lines, kFarAway);
  file.IndexThrough(std::min(state.top + wanted, kFarAway) + rows - 1,
                    std::chrono::steady_clock::now() + kAnswerTime);
  size_t known = file.known_lines();
  size_t last_top = past_end ? std::max<size_t>(known, 1) - 1 : (known > rows ? known - rows : 0);
  if (state.top >= last_top) return;  // the end is in view already
  state.top = std::min(state.top + wanted, last_top);
}

void GoLine(PagerState& state, TextFile& file, CountRule rule, std::optional<size_t> count) {
  if (rule == R::kLineOrLast && (!count || *count == 0)) {
    GoToEnd(state, file);
    return;
  }
  size_t line = std::max<size_t>(count.value_or(1), 1) - 1;
  file.IndexThrough(std::min(line, kFarAway), std::chrono::steady_clock::now() + kAnswerTime);
  if (count && line >= file.known_lines() && file.indexed() && file.known_lines() > 0) {
    state.message = "Cannot seek to line number " + std::to_string(*count);
    return;
  }
  JumpTo(state, file, line);
}

void GoPercent(PagerState& state, TextFile& file, std::optional<size_t> count) {
  std::uint64_t size = file.size();
  if (size == 0) return;
  std::uint64_t percent = std::min<size_t>(count.value_or(0), 100);
  std::optional<size_t> line = file.LineOfByte(std::min(size * percent / 100, size - 1),
                                               std::chrono::steady_clock::now() + kAnswerTime);
  if (line) {
    JumpTo(state, file, *line);
  } else {
    state.message = kNotThereYet;
  }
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
  for (const LinePiece& line : file.ReadLines(state.top, Rows(state), ColumnWindow{edge, 1})) {
    if (!line.text.empty()) {
      state.shift = std::min(state.shift + step, kFarAway);
      return;
    }
  }
}

// ESC }: the end of the longest line shown at the right edge of the screen.
void RightEdge(PagerState& state, TextFile& file) {
  size_t widest = 0;
  for (const std::string& line : file.ReadLines(state.top, Rows(state), kFarAway)) {
    widest = std::max(widest, ShownWidth(line));
  }
  size_t cols = static_cast<size_t>(state.cols);
  state.shift = widest > cols ? widest - cols : 0;
}

// = and Ctrl-G: where the window stands in the file.
void SayWhere(PagerState& state, TextFile& file) {
  std::uint64_t size = file.size();
  size_t after = state.top + Rows(state);
  file.IndexThrough(after, std::chrono::steady_clock::now() + kAnswerTime);
  if (!state.at_end && after >= file.known_lines() && !file.indexed()) {
    state.message = kNotThereYet;
    return;
  }
  std::uint64_t end = state.at_end ? size : file.StartOf(after);
  std::string where = "byte " + std::to_string(end) + " of " + std::to_string(size);
  if (size > 0) where += ", " + std::to_string(end * 100 / size) + "%";
  state.message = where;
}

// Takes the text typed up to Enter, shown after `shown`, and says nothing of it.
void SkipLine(PagerState& state, std::string shown) {
  state.mode = Mode::kSkippingLine;
  state.typed = std::move(shown);
  state.skip_message.clear();
}

void GoMark(PagerState& state, TextFile& file, std::uint8_t letter) {
  if (letter == '^') {
    JumpTo(state, file, 0);
  } else if (letter == '$') {
    GoToEnd(state, file);
  } else if (letter == '\'') {
    JumpTo(state, file, state.previous.value_or(0));
  } else if (auto mark = state.marks.find(letter); mark != state.marks.end()) {
    JumpTo(state, file, mark->second);
  } else {
    state.message = kMarkNotSet;
  }
}

// The option after `-`: another `-` begins a long name, `+` and `!` a letter, and some
// letters a value; all is taken up to its end and left alone.
void TakeOption(PagerState& state, std::uint8_t ch) {
  if (ch == '-') {
    SkipLine(state, "--");
  } else if (ch == '+' || ch == '!') {
    state.awaiting = C::kOptionQuery;
  } else if (ch != 0 && kOptionsWithValue.find(static_cast<char>(ch)) != std::string_view::npos) {
    SkipLine(state, std::string{'-', static_cast<char>(ch)});
  }
}

}  // namespace

void RunCommand(PagerState& state, TextFile& file, const Binding& binding,
                std::optional<size_t> count, const SearchCancelled& cancelled) {
  switch (binding.command) {
    case C::kForward:
    case C::kForwardPastEnd:
      Forward(state, file, LinesToMove(state, binding.count, count),
              binding.command == C::kForwardPastEnd);
      return;
    case C::kBackward:
      state.top -= std::min(state.top, LinesToMove(state, binding.count, count));
      return;
    case C::kGoLine:
      GoLine(state, file, binding.count, count);
      return;
    case C::kGoPercent:
      GoPercent(state, file, count);
      return;
    case C::kRight:
    case C::kLeft:
      Sideways(state, file, binding.command == C::kRight, count);
      return;
    case C::kLeftEdge:
      state.shift = 0;
      return;
    case C::kRightEdge:
      RightEdge(state, file);
      return;
    case C::kFollow:
      state.following = true;
      GoToEnd(state, file);
      return;
    case C::kWhere:
      SayWhere(state, file);
      return;
    case C::kSearchForward:
    case C::kSearchBackward:
      StartSearchText(state, binding.command == C::kSearchForward, count.value_or(1));
      return;
    case C::kNext:
    case C::kPrevious:
      SearchAgain(state, file, state.search_forward == (binding.command == C::kNext),
                  count.value_or(1), cancelled);
      return;
    case C::kSetMark:
    case C::kGoMark:
    case C::kOption:
    case C::kOptionQuery:
    case C::kPipe:
      state.awaiting = binding.command;
      return;
    case C::kTakesLine:
      state.mode = Mode::kSkippingLine;
      state.skip_message = kNoSuchKey;
      return;
    case C::kHelp:
      state.mode = Mode::kHelp;
      state.help_top = 0;
      return;
    case C::kReload:
      NoticeChange(state, file);
      state.redraw = true;
      return;
    case C::kRedraw:
      state.redraw = true;
      return;
    case C::kQuit:
      state.mode = Mode::kDone;
      return;
    case C::kNothing:
      return;
  }
}

void FinishCommand(PagerState& state, TextFile& file, Command command, const PagerKey& key) {
  std::uint8_t ch = key.kind == Kind::kCharacter ? key.ch : 0;
  if (ch == 0 && command != C::kOption) return;  // ESC, Ctrl-C and the like cancel it
  switch (command) {
    case C::kSetMark:
      state.marks[ch] = TargetLine(state);
      return;
    case C::kGoMark:
      GoMark(state, file, ch);
      return;
    case C::kOption:
      TakeOption(state, ch);
      return;
    case C::kOptionQuery:
      if (ch == '_') SkipLine(state, "__");
      return;
    case C::kPipe:
      if (state.marks.contains(ch) || ch == '^' || ch == '$' || ch == '.') {
        SkipLine(state, "!");
      } else {
        state.message = kMarkNotSet;
      }
      return;
    default:
      return;
  }
}

void FinishLine(PagerState& state, std::string_view typed) {
  state.message = state.skip_message;
  if (!typed.starts_with("-j")) return;
  // -jN: row N from the top, -j-N from the bottom, -j.N that fraction of the screen.
  std::string value(typed.substr(2));
  try {
    size_t used = 0;
    if (value.starts_with('.')) {
      double fraction = std::stod("0" + value, &used);
      if (used == value.size() + 1) state.jump_target = PagerState::JumpTarget{0, fraction};
    } else {
      long long row = std::stoll(value, &used);
      if (used == value.size() && row != 0) {
        state.jump_target = PagerState::JumpTarget{row > 0 ? row - 1 : row, std::nullopt};
      }
    }
  } catch (const std::logic_error&) {
    // Not a number: the option stays as it was.
  }
}

void Browse(PagerState& state, TextFile& file, const PagerKey& key,
            const SearchCancelled& cancelled) {
  if (key.kind == Kind::kAlt) {
    // ESC and a key at once is ESC and then that key, however they came.
    Browse(state, file, {Kind::kEscape, 0}, cancelled);
    Browse(state, file, CharacterKey(static_cast<char>(key.ch)), cancelled);
    return;
  }
  if (std::optional<Command> command = std::exchange(state.awaiting, std::nullopt)) {
    state.count.clear();
    FinishCommand(state, file, *command, key);
    return;
  }
  bool digit = key.kind == Kind::kCharacter && key.ch >= '0' && key.ch <= '9';
  if (digit && state.pending.empty()) {
    if (state.count.size() < kMaxCountDigits) state.count += static_cast<char>(key.ch);
    return;
  }
  state.pending.push_back(key);
  KeyMatch match = MatchKeys(state.pending);
  if (match.partial && match.binding == nullptr) return;  // the rest of it is to come
  bool begun = state.pending.size() > 1;
  state.typed.clear();  // the keys as text, for a command that takes a line after them
  for (const PagerKey& typed : state.pending) {
    if (typed.kind == Kind::kCharacter) state.typed += static_cast<char>(typed.ch);
  }
  state.pending.clear();
  std::optional<size_t> count = TakeCount(state);
  if (match.binding != nullptr) {
    RunCommand(state, file, *match.binding, count, cancelled);
  } else if (!(begun && key.kind == Kind::kInterrupt)) {
    state.message = kNoSuchKey;  // Ctrl-C after ESC or `:` takes the command back quietly
  }
}

}  // namespace talwick
