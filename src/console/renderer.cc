#include "console/renderer.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "console/cp437.h"

namespace talwick {
namespace {

// ANSI colour numbers in the PC palette's order (PC 1 is blue, ANSI 1 is red).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Bytes a PC-ANSI terminal obeys instead of showing (bell, backspace, tab, line feed,
// form feed, carriage return, escape) go out as a look-alike that is only shown.
constexpr std::uint8_t kShownInstead[32] = {
    ' ',  0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xF9, 0xDB, 'o',  0xDB, 0x0B, '+',  0x0E, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, '<',  0x1C, 0x1D, 0x1E, 0x1F};

// The whole display erased, with a black background set first; the rest of a line.
constexpr std::string_view kEraseAllBytes = "\x1b[0;40m\x1b[2J";
constexpr std::string_view kEraseLineBytes = "\x1b[K";
// Autowrap off and on again.
constexpr std::string_view kWrapOffBytes = "\x1b[?7l";
constexpr std::string_view kWrapOnBytes = "\x1b[?7h";

bool IsBlank(const Cell& cell) { return cell.ch == ' '; }

// What the terminal shows for a cell: a blank (space or NUL) looks the same whatever
// its foreground and blink, so those are dropped and blanks compare by background alone.
Cell AsShown(const Cell& cell) {
  Colour colour{static_cast<std::uint8_t>(cell.colour.fg & 15), cell.colour.blink,
                static_cast<std::uint8_t>(cell.colour.bg & 7)};
  if (cell.ch == ' ' || cell.ch == 0) return Cell{' ', Colour{7, false, colour.bg}};
  return Cell{cell.ch, colour};
}

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void AppendCup(std::string& out, int row, int col) {
  out += "\x1b[";
  if (row != 1 || col != 1) AppendNumber(out, row);
  if (col != 1) {
    out += ';';
    AppendNumber(out, col);
  }
  out += 'H';
}

// ESC [ n final, the count left out where it is 1.
std::string CountSequence(int n, char final) {
  std::string out = "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out += final;
  return out;
}

// The rows a terminal needs to show `screen`: all but the last one.
int MinimumRows(const Screen& screen) { return std::max(screen.rows() - 1, 1); }

// What an erase leaves: blank on black where the terminal erases in the background set
// (black, before every erase), blank in the terminal's own background elsewhere, which
// no cell of a screen has.
constexpr Cell kErasedInColour{' ', Colour{7, false, 0}};
constexpr Cell kErasedPlain{' ', Colour{7, false, 8}};

// What the renderer may send a terminal: what its entry has; on a PC-ANSI one, which may
// well claim to be something else, no more than ANSI.SYS knows, but for the two ways of
// writing the bottom right cell, which only the entry can tell.
TerminalCapabilities UsableCapabilities(const DisplayProfile& profile) {
  if (profile.charset != Charset::kCp437) return profile.caps;
  TerminalCapabilities caps = PcAnsiCapabilities();
  caps.shows_screens = profile.caps.shows_screens;
  caps.erases_in_colour = profile.caps.erases_in_colour;
  caps.erase_display = profile.caps.erase_display;
  caps.erase_line = profile.caps.erase_line;
  caps.insert_char = profile.caps.insert_char;
  caps.wrap_off = profile.caps.wrap_off;
  return caps;
}

// Rows scroll above the last one on this terminal: asked for, and it has a region with
// an index and a reverse index.
bool RegionKept(const DisplayProfile& profile) {
  if (profile.charset == Charset::kCp437) return false;
  const TerminalCapabilities& caps = profile.caps;
  return profile.region_above_last && caps.scroll_region && !caps.index.empty() &&
         !caps.reverse_index.empty();
}

// The terminal's frame, the next screen and the profile, and the ways of going from one to
// the other, each drafted on a copy of what the terminal shows.
class FrameDiff {
 public:
  FrameDiff(const ShownFrame& last, const DisplayProfile& profile)
      : charset_(profile.charset),
        method_(profile.method),
        caps_(UsableCapabilities(profile)),
        size_(profile.size),
        keeps_region_(RegionKept(profile)),
        known_(last.known),
        asking_(last.asking),
        rows_(last.rows),
        cols_(last.cols),
        shown_{{}, last.cells, last.pen, last.cursor_row, last.cursor_col, last.region_bottom},
        erased_(profile.caps.erases_in_colour ? kErasedInColour : kErasedPlain) {}

  FrameUpdate Next(const Screen& screen);

 private:
  // What the terminal shows, with its pen and cursor (row 0 when unknown), and the bytes
  // that take it there. Each way of sending a screen is drafted on a copy.
  struct Draft {
    std::string out;
    std::vector<Cell> cells;
    Pen pen;
    int cursor_row = 0;
    int cursor_col = 0;
    int region_bottom = kRegionUnknown;
  };
  static constexpr int kRegionUnknown = ShownFrame::kRegionUnknown;
  static constexpr int kToTheLastRow = 0;  // SendRows: every row from `from` on, the cursor placed

  class RowTrial;

  FrameUpdate Finish(std::string bytes, Draft shown) const;
  Draft FromScratch(const Screen& screen) const;
  Draft Diff(const Screen& screen, bool erase) const;
  std::optional<Draft> Scrolled(const Screen& screen) const;
  void ScrollRows(Draft& d, int top, int bottom, int by) const;
  std::optional<Draft> ScrolledInRegion(const Screen& screen, int top, int bottom, int by) const;
  void ScrollInRegion(Draft& d, const Screen& screen, int by) const;
  bool KeepsRegion() const { return keeps_region_; }
  int KeptRegionBottom() const;
  void SetRegion(Draft& d, int bottom) const;
  void SendRows(Draft& d, const Screen& screen, bool erase, int from = 1,
                int to = kToTheLastRow) const;
  void SendRow(Draft& d, const Screen& screen, int row, int from, int to, bool erase) const;
  void SendRowErasingFrom(Draft& d, const Screen& screen, int row, int col) const;
  void SendLastCell(Draft& d, const Screen& screen, int row) const;
  void AskToEnlarge(std::string& out, const Screen& screen);
  void EraseAll(Draft& d) const;
  void EraseLine(Draft& d, int row, int col) const;
  void EraseChars(Draft& d, int row, int col, int count) const;
  void SendCell(Draft& d, int row, int col, const Cell& cell) const;
  void MoveTo(Draft& d, int row, int col) const;
  void SetPen(Draft& d, const Cell& cell, bool erasing = false) const;
  Pen PenFor(const Cell& cell) const;
  bool PenFits(const Pen& pen, const Cell& cell) const;
  void AppendGlyph(std::string& out, std::uint8_t ch) const;
  bool ScrollsIfWritten(int row, int col) const;
  int Index(int row, int col) const { return (row - 1) * cols_ + (col - 1); }

  Charset charset_;
  RenderMethod method_;
  TerminalCapabilities caps_;
  TerminalSize size_;
  bool keeps_region_;
  bool known_;
  bool asking_;
  int rows_;
  int cols_;
  Draft shown_;  // what the terminal shows of it, when `known_`; its `out` stays empty
  Cell erased_;  // what an erase leaves on this terminal
};

}  // namespace

void Renderer::Present(const Screen& screen) {
  TerminalSize size = terminal_.Size();
  const TerminalCapabilities& caps = terminal_.Capabilities();
  if (terminal_.TakeRedrawRequest() || !(size == profile_.size) || !(caps == profile_.caps)) {
    shown_.known = false;
    profile_.size = size;
    profile_.caps = caps;
  }
  FrameUpdate update = NextFrame(shown_, screen, profile_);
  // The terminal hears of a region before the bytes set it, and of the whole screen
  // again only once they have put it back.
  bool keeps_region = RegionKept(profile_) && !update.shown.asking;
  bool region_set = update.shown.region_bottom != 0;
  if (keeps_region && (region_set || shown_.region_bottom != 0)) terminal_.NoteScrollRegion(true);
  if (!update.bytes.empty()) terminal_.Write(update.bytes);
  if (keeps_region && !region_set) terminal_.NoteScrollRegion(false);
  shown_ = std::move(update.shown);
}

FrameUpdate NextFrame(const ShownFrame& last, const Screen& next, const DisplayProfile& profile) {
  return FrameDiff(last, profile).Next(next);
}

FrameUpdate FrameDiff::Next(const Screen& screen) {
  if (screen.rows() != rows_ || screen.cols() != cols_) {
    rows_ = screen.rows();
    cols_ = screen.cols();
    shown_.cells.assign(static_cast<size_t>(rows_) * static_cast<size_t>(cols_), Cell{});
    known_ = false;
  }
  if (size_.rows < MinimumRows(screen) || size_.cols < cols_) {
    std::string out;
    if (!known_ || !asking_) AskToEnlarge(out, screen);
    return Finish(std::move(out), std::move(shown_));
  }
  if (asking_) known_ = false;
  asking_ = false;
  Draft best = known_ ? Diff(screen, /*erase=*/false) : FromScratch(screen);
  if (known_ && method_ == RenderMethod::kCheapest) {
    // From scratch costs an erase and a byte at least for every cell that shows something.
    // Erasing in a diff is only tried on cells that become blank on black.
    size_t scratch_at_least = kEraseAllBytes.size();
    bool new_blanks = false;
    for (int row = 1; row <= std::min(rows_, size_.rows); ++row) {
      for (int col = 1; col <= cols_; ++col) {
        bool erased = AsShown(screen.at(row, col)) == erased_;
        scratch_at_least += !erased;
        new_blanks = new_blanks || (erased && !(shown_.cells[Index(row, col)] == erased_));
      }
    }
    if (best.out.size() > scratch_at_least) {
      Draft other = FromScratch(screen);
      if (other.out.size() < best.out.size()) best = std::move(other);
    }
    // Erasing saves nothing on what is no longer than one erase, nor does moving lines,
    // whose every sequence is as long.
    if (new_blanks && best.out.size() > kEraseLineBytes.size()) {
      Draft other = Diff(screen, /*erase=*/true);
      if (other.out.size() < best.out.size()) best = std::move(other);
    }
    if (best.out.size() > kEraseLineBytes.size()) {
      if (std::optional<Draft> scrolled = Scrolled(screen)) {
        if (scrolled->out.size() < best.out.size()) best = std::move(*scrolled);
      }
    }
  }
  known_ = true;
  std::string bytes = std::move(best.out);
  return Finish(std::move(bytes), std::move(best));
}

FrameUpdate FrameDiff::Finish(std::string bytes, Draft shown) const {
  FrameUpdate update;
  update.bytes = std::move(bytes);
  ShownFrame& frame = update.shown;
  frame.known = known_;
  frame.asking = asking_;
  frame.rows = rows_;
  frame.cols = cols_;
  frame.cells = std::move(shown.cells);
  frame.pen = shown.pen;
  frame.cursor_row = shown.cursor_row;
  frame.cursor_col = shown.cursor_col;
  frame.region_bottom = shown.region_bottom;
  return update;
}

FrameDiff::Draft FrameDiff::FromScratch(const Screen& screen) const {
  Draft d{{}, shown_.cells, shown_.pen, 0, 0, known_ ? shown_.region_bottom : kRegionUnknown};
  if (KeepsRegion()) SetRegion(d, KeptRegionBottom());
  EraseAll(d);
  SendRows(d, screen, /*erase=*/false);  // everything is erased already
  return d;
}

FrameDiff::Draft FrameDiff::Diff(const Screen& screen, bool erase) const {
  Draft d = shown_;
  SendRows(d, screen, erase);
  return d;
}

// One row sent in several ways, each tried on the draft itself and taken back again:
// a way changes only the bytes, the row's cells, the pen and the cursor, so none needs a
// copy of the whole screen.
class FrameDiff::RowTrial {
 public:
  struct Result {
    std::string out;          // the bytes the way adds
    std::vector<Cell> cells;  // the row after them
    Pen pen;
    int cursor_row = 0;
    int cursor_col = 0;
  };

  explicit RowTrial(int cols) : cols_(static_cast<size_t>(cols)) {}

  // The ways tried from now on send row `row` of `d`.
  void Start(const Draft& d, int row) {
    first_ = static_cast<size_t>(row - 1) * cols_;
    mark_ = d.out.size();
    pen_ = d.pen;
    cursor_row_ = d.cursor_row;
    cursor_col_ = d.cursor_col;
    before_.assign(Row(d), Row(d) + cols_);
  }
  // What the way just tried did, into `result`; `d` is as at Start again.
  void Keep(Draft& d, Result& result) const {
    result.out.assign(d.out, mark_);
    result.cells.assign(Row(d), Row(d) + cols_);
    result.pen = d.pen;
    result.cursor_row = d.cursor_row;
    result.cursor_col = d.cursor_col;
    d.out.resize(mark_);
    std::copy(before_.begin(), before_.end(), Row(d));
    d.pen = pen_;
    d.cursor_row = cursor_row_;
    d.cursor_col = cursor_col_;
  }
  // The way kept in `result`, done on `d`.
  void Apply(Draft& d, const Result& result) const {
    d.out += result.out;
    std::copy(result.cells.begin(), result.cells.end(), Row(d));
    d.pen = result.pen;
    d.cursor_row = result.cursor_row;
    d.cursor_col = result.cursor_col;
  }

 private:
  Cell* Row(Draft& d) const { return d.cells.data() + first_; }
  const Cell* Row(const Draft& d) const { return d.cells.data() + first_; }

  size_t cols_;
  size_t first_ = 0;
  size_t mark_ = 0;
  Pen pen_;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  std::vector<Cell> before_;
};

// Row by row, each the cheapest way; then, when sent to the last row, the cursor to where
// the screen has it.
void FrameDiff::SendRows(Draft& d, const Screen& screen, bool erase, int from, int to) const {
  int rows = std::min(rows_, size_.rows);
  int last = to == kToTheLastRow ? rows : std::min(to, rows);
  RowTrial trial(cols_);
  RowTrial::Result best, other;  // kept for every row: their buffers are reused
  for (int row = from; row <= last; ++row) {
    if (!erase) {
      SendRow(d, screen, row, 1, cols_, false);
      continue;
    }
    bool changed = false;
    for (int col = 1; col <= cols_ && !changed; ++col) {
      changed = !(AsShown(screen.at(row, col)) == d.cells[Index(row, col)]);
    }
    if (!changed) continue;
    // Erasing the rest of the line from the start of a run of new blanks, and writing
    // again what stands to its right, can beat sending the cells one by one. Each way
    // touches only this row, so it is tried on `d` and taken back.
    trial.Start(d, row);
    SendRow(d, screen, row, 1, cols_, true);
    trial.Keep(d, best);
    bool in_run = false;
    for (int col = 1; col <= cols_; ++col) {
      Cell want = AsShown(screen.at(row, col));
      bool starts = want == erased_ && !(want == d.cells[Index(row, col)]);
      if (starts && !in_run && caps_.erase_line) {
        SendRowErasingFrom(d, screen, row, col);
        trial.Keep(d, other);
        if (other.out.size() < best.out.size()) std::swap(best, other);
      }
      in_run = starts;
    }
    trial.Apply(d, best);
  }
  if (to == kToTheLastRow && !screen.cursor_free()) {
    MoveTo(d, std::min(screen.cursor_row(), rows), screen.cursor_col());
  }
}

// The cells of `row` from `from` to `to` that differ. With `erase`, a run of new blanks
// on black is erased where that is shorter and the terminal knows how: to the end of the
// line when it reaches it, else as a count of characters.
void FrameDiff::SendRow(Draft& d, const Screen& screen, int row, int from, int to,
                        bool erase) const {
  for (int col = from; col <= to; ++col) {
    Cell want = AsShown(screen.at(row, col));
    if (want == d.cells[Index(row, col)]) continue;
    if (ScrollsIfWritten(row, col)) {
      SendLastCell(d, screen, row);
      continue;
    }
    if (erase && want == erased_) {
      int end = col;
      while (end < to && AsShown(screen.at(row, end + 1)) == erased_) ++end;
      int last = col;  // the last cell of the run that changes
      for (int c = col; c <= end; ++c) {
        if (!(d.cells[Index(row, c)] == erased_)) last = c;
      }
      int span = last - col + 1;
      if (end == cols_ && span > 3 && caps_.erase_line) {  // ESC [ K
        EraseLine(d, row, col);
        return;
      }
      int count_cost =
          static_cast<int>(CountSequence(span, 'X').size() + CountSequence(span, 'C').size());
      if (caps_.erase_char_count && span > count_cost) {
        EraseChars(d, row, col, span);
        col = last;
        continue;
      }
    }
    SendCell(d, row, col, want);
  }
}

void FrameDiff::SendRowErasingFrom(Draft& d, const Screen& screen, int row, int col) const {
  SendRow(d, screen, row, 1, col - 1, true);
  EraseLine(d, row, col);
  SendRow(d, screen, row, col, cols_, true);
}

// The longest run of rows that stand `by` rows lower (positive: higher) than the terminal
// shows them, moved there with delete line and insert line or by scrolling the kept
// region, where the terminal knows them, and the rest sent as in a diff.
std::optional<FrameDiff::Draft> FrameDiff::Scrolled(const Screen& screen) const {
  if (!caps_.insert_delete_lines && !KeepsRegion()) return std::nullopt;
  int rows = std::min(rows_, size_.rows);
  auto hash_of = [&](auto cell_at) {
    std::vector<std::uint64_t> hashes(static_cast<size_t>(rows) + 1);
    for (int row = 1; row <= rows; ++row) {
      std::uint64_t hash = 14695981039346656037ull;
      for (int col = 1; col <= cols_; ++col) {
        Cell cell = cell_at(row, col);
        std::uint64_t value = cell.ch | cell.colour.fg << 8 | cell.colour.bg << 12 |
                              std::uint64_t{cell.colour.blink} << 15;
        hash = (hash ^ value) * 1099511628211ull;
      }
      hashes[static_cast<size_t>(row)] = hash;
    }
    return hashes;
  };
  std::vector<std::uint64_t> wanted =
      hash_of([&](int r, int c) { return AsShown(screen.at(r, c)); });
  std::vector<std::uint64_t> shown =
      hash_of([&](int r, int c) { return shown_.cells[Index(r, c)]; });
  // Rows compare by their hashes alone: were two ever to clash, the diff after the
  // scroll would still send what differs, only the choice would be a worse one.
  auto same = [&](int row, int shown_row) {
    return wanted[static_cast<size_t>(row)] == shown[static_cast<size_t>(shown_row)];
  };
  // A run of rows counts by the rows in it that are not in place already (blank rows
  // match at any distance); a single row is not worth a scroll.
  int best_by = 0, best_start = 0, best_run = 0, best_gain = 1;
  for (int by = 1 - rows; by < rows; ++by) {
    if (by == 0) continue;
    int run = 0, gain = 0;
    for (int row = std::max(1, 1 - by); row <= std::min(rows, rows - by); ++row) {
      if (!same(row, row + by)) {
        run = gain = 0;
        continue;
      }
      ++run;
      if (!same(row, row)) ++gain;
      if (gain > best_gain) {
        best_gain = gain;
        best_run = run;
        best_by = by;
        best_start = row - run + 1;
      }
    }
  }
  if (best_by == 0) return std::nullopt;
  int top = best_by > 0 ? best_start : best_start + best_by;
  int bottom = best_by > 0 ? best_start + best_run - 1 + best_by : best_start + best_run - 1;
  std::optional<Draft> best;
  if (caps_.insert_delete_lines) {
    best = shown_;
    ScrollRows(*best, top, bottom, best_by);
    SendRows(*best, screen, /*erase=*/true);
  }
  if (std::optional<Draft> in_region = ScrolledInRegion(screen, top, bottom, best_by)) {
    if (!best || in_region->out.size() < best->out.size()) return in_region;
  }
  return best;
}

// Rows that move all together through the kept region, scrolled by indexes at its edge.
// The rows below it are sent before or after, whichever is cheaper: before, they are
// written with the pen and cursor the last screen left.
std::optional<FrameDiff::Draft> FrameDiff::ScrolledInRegion(const Screen& screen, int top,
                                                            int bottom, int by) const {
  int region_bottom = KeptRegionBottom();
  if (region_bottom == 0 || top != 1 || bottom != region_bottom) return std::nullopt;
  std::optional<Draft> best;
  for (bool below_first : {false, true}) {
    Draft d = shown_;
    if (below_first) SendRows(d, screen, /*erase=*/true, region_bottom + 1, rows_);
    ScrollInRegion(d, screen, by);
    SendRows(d, screen, /*erase=*/true);
    if (!best || d.out.size() < best->out.size()) best = std::move(d);
  }
  return best;
}

// The region's rows move up by `by` rows (down when negative), the rows that open up as
// an erase leaves them.
void FrameDiff::ScrollInRegion(Draft& d, const Screen& screen, int by) const {
  int bottom = KeptRegionBottom();
  int count = std::abs(by);
  SetRegion(d, bottom);
  if (erased_ == kErasedInColour) {
    // The rows put in take the background set: black, and where the first thing they
    // show is on black, its pen at once.
    int first_new = by > 0 ? bottom - count + 1 : 1;
    Cell pen = erased_;
    for (int row = first_new; row < first_new + count && IsBlank(pen); ++row) {
      for (int col = 1; col <= cols_ && IsBlank(pen); ++col) {
        Cell cell = AsShown(screen.at(row, col));
        if (cell.colour.bg == erased_.colour.bg) pen = cell;
        if (!IsBlank(cell)) break;
      }
    }
    SetPen(d, pen, /*erasing=*/true);
  }
  int edge = by > 0 ? bottom : 1;
  const std::string& step = by > 0 ? caps_.index : caps_.reverse_index;
  // An index spelt as a line feed that the tty sends as CR LF leaves the cursor in the
  // first column wherever it was; where that is not known, it goes from the first column.
  bool line_feed = step.find('\n') != std::string::npos;
  bool returns = line_feed && caps_.line_feed_returns;
  if (returns) {
    if (d.cursor_row != edge) MoveTo(d, edge, std::max(d.cursor_col, 1));
  } else if (d.cursor_row != edge || (line_feed && d.cursor_col != 1)) {
    MoveTo(d, edge, 1);
  }
  for (int i = 0; i < count; ++i) d.out += step;
  if (returns) d.cursor_col = 1;
  auto row_cells = [&](int row) { return d.cells.begin() + Index(row, 1); };
  if (by > 0) {
    std::copy(row_cells(1 + count), row_cells(bottom + 1), row_cells(1));
    std::fill(row_cells(bottom - count + 1), row_cells(bottom + 1), erased_);
  } else {
    std::copy_backward(row_cells(1), row_cells(bottom - count + 1), row_cells(bottom + 1));
    std::fill(row_cells(1), row_cells(1 + count), erased_);
  }
}

// The last row of the region kept where rows scroll above the last one: 0 where none is
// (not asked for, a PC-ANSI terminal, a screen of two rows, a terminal that does not show
// the last row).
int FrameDiff::KeptRegionBottom() const {
  if (!KeepsRegion()) return 0;
  int bottom = rows_ - 1;
  return bottom >= 2 && bottom < size_.rows ? bottom : 0;
}

// Sets the scroll region from the first row to `bottom` (0: the whole screen). Where the
// cursor then stands differs between terminals: it counts as unknown.
void FrameDiff::SetRegion(Draft& d, int bottom) const {
  if (d.region_bottom == bottom) return;
  d.out += "\x1b[";
  if (bottom != 0) {
    d.out += "1;";
    AppendNumber(d.out, bottom);
  }
  d.out += 'r';
  d.region_bottom = bottom;
  d.cursor_row = d.cursor_col = 0;
}

// Rows `top` to `bottom` move up by `by` rows (down when negative); the rows that open up
// are as an erase leaves them, the rows outside stay. Deleting lines moves up every row below,
// inserting them moves those rows down again.
void FrameDiff::ScrollRows(Draft& d, int top, int bottom, int by) const {
  // Lines are deleted and inserted within the region kept: rows below it need the whole
  // screen again.
  if (KeepsRegion() &&
      (d.region_bottom == kRegionUnknown || (d.region_bottom > 0 && bottom > d.region_bottom))) {
    SetRegion(d, 0);
  }
  int last_row = d.region_bottom > 0 ? d.region_bottom : size_.rows;
  // The lines put in take the background set, where the terminal erases in colour.
  if (erased_ == kErasedInColour) SetPen(d, erased_, /*erasing=*/true);
  int count = std::abs(by);
  bool to_the_last_row = bottom >= last_row;
  auto at = [&](int row, const std::string& sequence) {
    MoveTo(d, row, 1);
    d.out += sequence;  // the cursor stays in column 1 of the row
  };
  auto row_cells = [&](int row) { return d.cells.begin() + Index(row, 1); };
  if (by > 0) {
    at(top, CountSequence(count, 'M'));
    if (!to_the_last_row) at(bottom - count + 1, CountSequence(count, 'L'));
    std::copy(row_cells(top + count), row_cells(bottom + 1), row_cells(top));
    std::fill(row_cells(bottom - count + 1), row_cells(bottom + 1), erased_);
  } else {
    if (!to_the_last_row) at(bottom - count + 1, CountSequence(count, 'M'));
    at(top, CountSequence(count, 'L'));
    std::copy_backward(row_cells(top), row_cells(bottom - count + 1), row_cells(bottom + 1));
    std::fill(row_cells(top), row_cells(top + count), erased_);
  }
}

void FrameDiff::AskToEnlarge(std::string& out, const Screen& screen) {
  out += "\x1b[0m\x1b[2J\x1b[H";
  std::string request = "Please enlarge the terminal to at least " + std::to_string(cols_) + "x" +
                        std::to_string(MinimumRows(screen));
  out += request.substr(0, static_cast<size_t>(std::max(size_.cols - 1, 0)));
  shown_.pen = Pen{-1, 0, 0, -1};
  shown_.cursor_row = shown_.cursor_col = 0;
  asking_ = true;
  known_ = true;
}

// Black background first, so the erase leaves blank-on-black cells that need not be sent.
// A terminal that cannot erase its display has every cell sent instead.
void FrameDiff::EraseAll(Draft& d) const {
  if (!caps_.erase_display) {
    d.out += "\x1b[0m";
    d.pen = Pen{-1, 0, 0, -1};
    std::fill(d.cells.begin(), d.cells.end(), Cell{0, Colour{}});
    d.cursor_row = d.cursor_col = 0;
    return;
  }
  d.out += kEraseAllBytes;
  d.pen = Pen{-1, 0, 0, 0};
  std::fill(d.cells.begin(), d.cells.end(), erased_);
  d.cursor_row = d.cursor_col = 0;
}

// The cursor stays where it is.
void FrameDiff::EraseLine(Draft& d, int row, int col) const {
  MoveTo(d, row, col);
  SetPen(d, erased_, /*erasing=*/true);
  d.out += kEraseLineBytes;
  std::fill(d.cells.begin() + Index(row, col), d.cells.begin() + Index(row, cols_) + 1, erased_);
}

void FrameDiff::EraseChars(Draft& d, int row, int col, int count) const {
  MoveTo(d, row, col);
  SetPen(d, erased_, /*erasing=*/true);
  d.out += CountSequence(count, 'X');
  std::fill(d.cells.begin() + Index(row, col), d.cells.begin() + Index(row, col + count - 1) + 1,
            erased_);
}

void FrameDiff::SendCell(Draft& d, int row, int col, const Cell& cell) const {
  MoveTo(d, row, col);
  SetPen(d, cell);
  AppendGlyph(d.out, cell.ch);
  d.cells[Index(row, col)] = cell;
  if (col < cols_ || size_.cols > cols_) {
    d.cursor_col = col + 1;
  } else {
    // The last column of a terminal just as wide: the cursor waits to wrap, or has wrapped.
    d.cursor_row = d.cursor_col = 0;
  }
}

// An absolute move, unless the cursor is there already, or on the same row a move to
// the right or rewriting the few unchanged cells in between is shorter.
void FrameDiff::MoveTo(Draft& d, int row, int col) const {
  if (d.cursor_row == row && d.cursor_col == col) return;
  std::string move;
  AppendCup(move, row, col);
  if (KeepsRegion() && d.cursor_row == row && d.cursor_col > col) {
    std::string back = CountSequence(d.cursor_col - col, 'D');
    if (back.size() < move.size()) move = std::move(back);
  }
  if (KeepsRegion() && (col == 1 || col == d.cursor_col) && d.cursor_row > 0 &&
      d.region_bottom != kRegionUnknown) {
    // Up, or down unless that would pass the region's last row (where a move down stops
    // from within it), then a carriage return where the column changes.
    bool stops = d.region_bottom > 0 && d.cursor_row <= d.region_bottom && row > d.region_bottom;
    std::string relative;
    if (row < d.cursor_row) relative = CountSequence(d.cursor_row - row, 'A');
    // A row up by a reverse index, which scrolls only from the region's first row.
    bool reverse_index = row == d.cursor_row - 1 && d.cursor_row > 1 &&
                         caps_.reverse_index.find('\n') == std::string::npos &&
                         caps_.reverse_index.size() < relative.size();
    if (reverse_index) relative = caps_.reverse_index;
    if (row > d.cursor_row && !stops) relative = CountSequence(row - d.cursor_row, 'B');
    if (row == d.cursor_row || !relative.empty()) {
      if (col != d.cursor_col) relative += '\r';
      if (relative.size() < move.size()) move = std::move(relative);
    }
  }
  if (d.cursor_row == row && d.cursor_col > 0 && d.cursor_col < col) {
    std::string forward = CountSequence(col - d.cursor_col, 'C');
    if (forward.size() < move.size()) move = std::move(forward);
    std::string fill;
    int c = d.cursor_col;
    for (; c < col && fill.size() < move.size(); ++c) {
      const Cell& cell = d.cells[Index(row, c)];
      if (!PenFits(d.pen, cell)) break;
      AppendGlyph(fill, cell.ch);
    }
    if (c == col && fill.size() < move.size()) move = std::move(fill);
  }
  d.out += move;
  d.cursor_row = row;
  d.cursor_col = col;
}

Pen FrameDiff::PenFor(const Cell& cell) const {
  const Colour& colour = cell.colour;
  if (charset_ == Charset::kCp437) {
    return Pen{colour.fg & 7, colour.fg >= 8 ? 1 : 0, colour.blink ? 1 : 0, colour.bg};
  }
  return Pen{colour.fg, 0, colour.blink ? 1 : 0, colour.bg};
}

// Reverse video shows the pen's background as the foreground and the other way round.
bool FrameDiff::PenFits(const Pen& pen, const Cell& cell) const {
  Pen shown = pen;
  if (pen.reverse == 1) std::swap(shown.fg, shown.bg);
  shown.reverse = 0;
  if (IsBlank(cell)) return shown.bg == cell.colour.bg;
  return shown == PenFor(cell);
}

// The fewest parameters that take the pen to the cell's colours. Bold and blink can only
// be turned off by a reset (PC-ANSI terminals know no other way), which forgets the rest.
// Where rows scroll in a region, reverse video turned on or off is taken where it is
// shorter: a status line in the text's colours swapped costs a parameter. `erasing`: the
// pen is for an erase, which fills in the background set, with reverse video off (what
// a terminal erases in while it is on differs between terminals).
void FrameDiff::SetPen(Draft& d, const Cell& cell, bool erasing) const {
  if (PenFits(d.pen, cell) && !(erasing && d.pen.reverse == 1)) return;
  if (KeepsRegion() && d.pen.fg >= 0 && d.pen.bg >= 0) {
    Pen toggled = d.pen;
    toggled.reverse = d.pen.reverse == 1 ? 0 : 1;
    if (PenFits(toggled, cell) && !(erasing && toggled.reverse == 1)) {
      d.pen = toggled;
      d.out += toggled.reverse == 1 ? "\x1b[7m" : "\x1b[27m";
      return;
    }
  }
  Pen want = PenFor(cell);
  if (IsBlank(cell)) {
    // A blank needs its background only; it keeps whatever foreground is set.
    want.fg = d.pen.fg;
    want.bold = d.pen.bold;
    want.blink = d.pen.blink;
  }
  std::string params;
  auto add = [&](int n) {
    if (!params.empty()) params += ';';
    AppendNumber(params, n);
  };
  if ((d.pen.bold != 0 && want.bold == 0) || (d.pen.blink != 0 && want.blink == 0)) {
    add(0);
    d.pen = Pen{-1, 0, 0, -1};
  }
  if (d.pen.reverse == 1) add(27);
  if (want.bold == 1 && d.pen.bold != 1) add(1);
  if (want.blink == 1 && d.pen.blink != 1) add(5);
  if (want.fg != d.pen.fg && want.fg >= 0) {
    if (charset_ == Charset::kCp437 || want.fg < 8) {
      add(30 + kAnsiOfPc[want.fg & 7]);
    } else {
      add(90 + kAnsiOfPc[want.fg & 7]);
    }
  }
  if (want.bg != d.pen.bg) add(40 + kAnsiOfPc[want.bg & 7]);
  d.pen = want;
  d.out += "\x1b[";
  d.out += params;
  d.out += 'm';
}

void FrameDiff::AppendGlyph(std::string& out, std::uint8_t ch) const {
  if (charset_ == Charset::kCp437) {
    out += static_cast<char>(ch < 32 ? kShownInstead[ch] : ch);
  } else {
    AppendUtf8(out, Cp437ToUnicode(ch));
  }
}

// A terminal that wraps as soon as the last column is written (ANSI.SYS does) would scroll
// if the bottom right cell of one that is exactly as large as the screen were written
// plainly. Those that wait at the margin never scroll from it.
bool FrameDiff::ScrollsIfWritten(int row, int col) const {
  return !caps_.waits_at_margin && col == cols_ && size_.cols == cols_ && row == size_.rows;
}

// The bottom right cell of such a terminal: written one column to the left and pushed
// into place by an insert of a character, the cell it came from written again; or written
// with autowrap off. A terminal that knows neither has it left alone.
void FrameDiff::SendLastCell(Draft& d, const Screen& screen, int row) const {
  Cell last = AsShown(screen.at(row, cols_));
  if (caps_.insert_char && cols_ >= 2) {
    Cell before = AsShown(screen.at(row, cols_ - 1));
    MoveTo(d, row, cols_ - 1);
    SetPen(d, last);
    AppendGlyph(d.out, last.ch);
    d.out += "\x1b[D\x1b[@";
    SetPen(d, before);
    AppendGlyph(d.out, before.ch);
    d.cells[Index(row, cols_ - 1)] = before;
    d.cells[Index(row, cols_)] = last;
    d.cursor_col = cols_;
  } else if (caps_.wrap_off) {
    MoveTo(d, row, cols_);
    SetPen(d, last);
    d.out += kWrapOffBytes;
    AppendGlyph(d.out, last.ch);
    d.out += kWrapOnBytes;
    d.cells[Index(row, cols_)] = last;
    d.cursor_row = d.cursor_col = 0;  // at the margin, or past it
  }
}

}  // namespace talwick
