#include "viewer/pager_state.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "viewer/pager_commands.h"
#include "viewer/pager_search.h"

namespace talwick {
namespace {

using Kind = PagerKey::Kind;
using Mode = PagerState::Mode;

constexpr size_t kFarAway = std::numeric_limits<size_t>::max() / 4;

size_t Rows(const PagerState& state) { return static_cast<size_t>(TextRows(state)); }

// The top line kept within the file: the last line at most, of those known by the time
// a key must be answered.
void KeepInside(PagerState& state, TextFile& file) {
  file.IndexThrough(state.top, std::chrono::steady_clock::now() + kAnswerTime);
  state.top = std::min(state.top, std::max<size_t>(file.known_lines(), 1) - 1);
}

void MoveHelp(PagerState& state, size_t top) {
  size_t rows = Rows(state);
  size_t count = HelpRows(state.cols).size();
  state.help_top = std::min(top, count > rows ? count - rows : 0);
}

// The help screen takes the movement keys; q and Escape leave it.
void Help(PagerState& state, const PagerKey& key) {
  KeyMatch match = MatchKeys(std::span(&key, 1));
  if (key.kind == Kind::kEscape) {
    state.mode = Mode::kBrowsing;
    return;
  }
  if (key.kind == Kind::kAlt) {
    const PagerKey keys[] = {{Kind::kEscape, 0}, {Kind::kCharacter, key.ch}};
    match = MatchKeys(keys);
  }
  if (match.binding == nullptr) return;
  size_t page = Rows(state);
  switch (match.binding->command) {
    case Command::kForward:
    case Command::kForwardPastEnd:
      MoveHelp(state, state.help_top + (match.binding->count == CountRule::kLinesOrOne ? 1 : page));
      return;
    case Command::kBackward: {
      size_t by = match.binding->count == CountRule::kLinesOrOne ? 1 : page;
      MoveHelp(state, state.help_top - std::min(state.help_top, by));
      return;
    }
    case Command::kGoLine:
      MoveHelp(state, match.binding->count == CountRule::kLineOrFirst ? 0 : kFarAway);
      return;
    case Command::kRedraw:
      state.redraw = true;
      return;
    case Command::kQuit:
      state.mode = Mode::kBrowsing;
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
      FinishLine(state, state.typed);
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

}  // namespace

PagerState MakePagerState(std::string name, int rows, int cols) {
  PagerState state;
  state.name = std::move(name);
  state.rows = std::max(2, rows);
  state.cols = std::max(1, cols);
  return state;
}

int TextRows(const PagerState& state) { return std::max(1, state.rows - 1); }

void MoveTo(PagerState& state, TextFile& file, size_t top) {
  size_t rows = Rows(state);
  file.IndexThrough(std::min(top, kFarAway) + rows - 1);
  size_t known = file.known_lines();
  state.top = std::min(top, known > rows ? known - rows : 0);
}

// As less counts it: a fraction of the whole screen's rows, a row from the bottom among
// the text rows, and a row from the top as far as the status line.
size_t TargetRow(const PagerState& state) {
  if (!state.jump_target) return 0;
  const PagerState::JumpTarget& target = *state.jump_target;
  long long row = target.fraction  ? static_cast<long long>(*target.fraction * state.rows) - 1
                  : target.row < 0 ? TextRows(state) + target.row
                                   : target.row;
  return static_cast<size_t>(std::clamp(row, 0LL, static_cast<long long>(state.rows) - 1));
}

void JumpTo(PagerState& state, TextFile& file, size_t line) {
  size_t from = TargetLine(state);
  state.top = line - std::min(line, TargetRow(state));
  state.at_end = false;
  KeepInside(state, file);
  state.previous = from;
}

void GoToEnd(PagerState& state, TextFile& file) {
  state.previous = TargetLine(state);
  file.IndexStep();  // a small file is indexed by then
  if (!file.indexed()) {
    // The end of a file still being indexed is shown at once, its line numbers coming
    // with the index pass.
    state.at_end = true;
    return;
  }
  MoveTo(state, file, kFarAway);
}

void ResizePager(PagerState& state, TextFile& file, int rows, int cols) {
  state.rows = std::max(2, rows);
  state.cols = std::max(1, cols);
  if (!state.at_end) KeepInside(state, file);
  MoveHelp(state, state.help_top);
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
      if (!state.at_end) MoveTo(state, file, state.top);  // what is left fills the screen
      return true;
    case TextFile::Change::kRewritten:
      state.message = "the file has changed";
      if (!state.at_end) KeepInside(state, file);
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
    file.IndexUntil(std::chrono::steady_clock::now() + kAnswerTime);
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

std::vector<std::string> HelpRows(int cols) {
  size_t width = static_cast<size_t>(std::max(1, cols));
  std::vector<std::string> rows;
  for (const std::string& line : HelpLines()) {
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
