// The 80x25 screen of cells the program draws on, as a PC text console holds it.
#pragma once

#include <array>
#include <cstdint>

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

// The cells and the cursor. Rows and columns count from 1. Writing a character in
// column 80 moves the cursor to the next row; a line feed on row 25 scrolls the screen up.
class Screen {
 public:
  Cell& at(int row, int col) { return cells_[Index(row, col)]; }
  const Cell& at(int row, int col) const { return cells_[Index(row, col)]; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }

  // Every cell blank in `colour`, cursor to row 1, column 1.
  void Clear(Colour colour);
  void MoveTo(int row, int col);
  // Writes one character at the cursor and advances it.
  void Put(std::uint8_t ch, Colour colour);
  void CarriageReturn() { col_ = 1; }
  void LineFeed();
  // Carriage return and line feed.
  void NewLine();
  // Moves right, stopping at column 80, writing nothing.
  void CursorForward(int n);

 private:
  static int Index(int row, int col) { return (row - 1) * kScreenCols + (col - 1); }
  void ScrollUp();

  std::array<Cell, kScreenRows * kScreenCols> cells_{};
  int row_ = 1;
  int col_ = 1;
  Colour scroll_colour_{};
};

}  // namespace talwick
