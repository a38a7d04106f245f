// A screen of cells as a PC text console holds it: 80x25 for the program, any size for
// a pager that fills the terminal.
#pragma once

#include <cstdint>
#include <vector>

namespace talwick {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// A PC text colour: foreground 0-15, a blink bit, background 0-7.
struct Colour {
  std::uint8_t fg = 7;
  bool blink = false;
  std::uint8_t bg = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// One character cell: a code page 437 byte and its colour.
struct Cell {
  std::uint8_t ch = ' ';
  Colour colour;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The cells and the cursor. Rows and columns count from 1. Writing a character in the
// last column moves the cursor to the next row; a line feed on the last row scrolls the
// screen up.
class Screen {
 public:
  // At least one row and one column; blank on black, cursor at row 1, column 1.
  explicit Screen(int rows = kScreenRows, int cols = kScreenCols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  Cell& at(int row, int col) { return cells_[Index(row, col)]; }
  const Cell& at(int row, int col) const { return cells_[Index(row, col)]; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  // The cursor may stand wherever the last change sent left it, as a pager's does where
  // nobody types; until the next Clear or MoveTo.
  void FreeCursor() { cursor_free_ = true; }
  bool cursor_free() const { return cursor_free_; }

  // Every cell blank in `colour`, cursor to row 1, column 1.
  void Clear(Colour colour);
  void MoveTo(int row, int col);
  // Writes one character at the cursor and advances it.
  void Put(std::uint8_t ch, Colour colour);
  void CarriageReturn() { col_ = 1; }
  void LineFeed();
  // Carriage return and line feed.
  void NewLine();
  // Moves right, stopping at the last column, writing nothing.
  void CursorForward(int n);

 private:
  int Index(int row, int col) const { return (row - 1) * cols_ + (col - 1); }
  void ScrollUp();

  int rows_;
  int cols_;
  std::vector<Cell> cells_;
  int row_ = 1;
  int col_ = 1;
  Colour scroll_colour_{};
  bool cursor_free_ = false;
};

}  // namespace talwick
