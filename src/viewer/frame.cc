#include "viewer/frame.h"

#include <algorithm>
#include <string>
#include <vector>

#include "viewer/page_text.h"

namespace talwick {
namespace {

// One text row: the line from column `shift` on, as wide as the screen, hits marked.
// `line` starts at column `first_col` of the line.
void DrawLine(Screen& screen, int row, std::string_view line, size_t first_col,
              std::string_view search, size_t shift) {
  std::vector<bool> marked(line.size(), false);
  for (std::optional<size_t> at = FindInLine(line, search); at;
       at = FindInLine(line, search, *at + search.size())) {
    std::fill_n(marked.begin() + static_cast<long>(*at), search.size(), true);
  }
  size_t cols = static_cast<size_t>(screen.cols());
  size_t col = first_col;  // on the line, from 0; shown once at or past `shift`
  auto put = [&](std::uint8_t ch, bool mark) {
    if (col >= shift && col < shift + cols) {
      screen.at(row, static_cast<int>(col - shift) + 1) =
          Cell{ch, mark ? kMarkedColour : kTextColour};
    }
    ++col;
  };
  for (size_t i = 0; i < line.size() && col < shift + cols; ++i) {
    if (line[i] == '\t') {
      do {
        put(' ', marked[i]);
      } while (col % kTabWidth != 0);
    } else {
      put(static_cast<std::uint8_t>(line[i]), marked[i]);
    }
  }
}

void DrawStatus(Screen& screen, const std::string& status, bool typing) {
  int row = screen.rows();
  int cols = screen.cols();
  Colour colour = typing ? kTextColour : kMarkedColour;
  int shown = std::min(static_cast<int>(status.size()), cols);
  for (int col = 1; col <= cols; ++col) {
    std::uint8_t ch = col <= shown ? static_cast<std::uint8_t>(status[col - 1]) : ' ';
    screen.at(row, col) = Cell{ch, colour};
  }
  screen.MoveTo(row, std::min(shown + 1, cols));
  // Where nobody types, the cursor stays where the last change left it: going back after
  // the status text would cost a move for every line.
  if (!typing) screen.FreeCursor();
}

}  // namespace

void DrawPager(const PagerState& state, TextFile& file, Screen& screen) {
  screen.Clear(kTextColour);
  int text_rows = std::min(TextRows(state), screen.rows() - 1);
  ColumnWindow window{state.shift, static_cast<size_t>(screen.cols()), state.search.size()};
  if (state.mode == PagerState::Mode::kHelp) {
    std::vector<std::string> help = HelpRows(state.cols);
    for (int row = 0; row < text_rows && state.help_top + row < help.size(); ++row) {
      DrawLine(screen, row + 1, help[state.help_top + row], 0, "", 0);
    }
  } else {
    size_t rows = static_cast<size_t>(text_rows);
    std::vector<LinePiece> lines =
        state.at_end ? file.ReadTail(rows, window) : file.ReadLines(state.top, rows, window);
    for (size_t row = 0; row < lines.size(); ++row) {
      DrawLine(screen, static_cast<int>(row) + 1, lines[row].text, lines[row].col, state.search,
               state.shift);
    }
    // The rows past the end of the file, as less shows them.
    bool ended = !state.at_end && file.indexed();
    for (size_t row = lines.size(); ended && row < rows; ++row) {
      screen.at(static_cast<int>(row) + 1, 1) = Cell{'~', kTextColour};
    }
  }
  DrawStatus(screen, PagerStatusText(state, file), state.mode == PagerState::Mode::kTypingSearch);
}

}  // namespace talwick
