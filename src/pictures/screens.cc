#include "pictures/screens.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/palette.h"
#include "console/screen.h"
#include "pictures/picture.h"

namespace talwick {
namespace {

// No picture reaches past this column, so nothing wraps.
constexpr int kPictureCols = 72;

// The pen as the picture's renditions set it: ANSI colour digits (30+fg, 40+bg) and brightness.
struct Pen {
  int fg = 7;
  bool bright = false;
  int bg = 0;
  friend bool operator==(const Pen&, const Pen&) = default;
};

Pen PenFor(Colour colour) {
  return Pen{OtherColourOrder(colour.fg & 7), colour.fg >= 8, OtherColourOrder(colour.bg)};
}

constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kUpperHalf = 0xDF;
constexpr std::uint8_t kLowerHalf = 0xDC;
constexpr std::uint8_t kRightHalf = 0xDE;
constexpr std::uint8_t kLeftHalf = 0xDD;
constexpr std::uint8_t kTopLeft = 0xC9;
constexpr std::uint8_t kTopRight = 0xBB;
constexpr std::uint8_t kBottomLeft = 0xC8;
constexpr std::uint8_t kBottomRight = 0xBC;
constexpr std::uint8_t kHorizontal = 0xCD;
constexpr std::uint8_t kVertical = 0xBA;
constexpr std::uint8_t kLeftTee = 0xCC;
constexpr std::uint8_t kRightTee = 0xB9;
constexpr std::uint8_t kOrnament = 0xF7;

// The diagonal shade band, cell by cell from the left; a blank is an empty cell.
constexpr std::string_view kBand =
    "\xB0\xB1\xB2\xDB\xDB\xB2\xB1\xB0"
    "      "
    "\xB0\xB1\xB2\xDB\xB2\xB1\xB0"
    "      "
    "\xB0\xB1\xB2\xB1\xB0"
    "     "
    "\xB0\xB1\xB1\xB0"
    "    "
    "\xB0\xB1\xB0"
    "     "
    "\xB0\xB0"
    "      "
    "\xB0";
static_assert(kBand.size() == 62);

struct PictureCell {
  bool written = false;
  std::uint8_t ch = ' ';
  Colour colour;
};

// The cells of a picture, turned into the shortest stream we can give them.
class Canvas {
 public:
  explicit Canvas(int rows) : rows_(rows) {}

  void Put(int row, int col, std::uint8_t ch, Colour colour) {
    Cell(row, col) = {true, ch, colour};
  }
  void Fill(int row, int from, int to, std::uint8_t ch, Colour colour) {
    for (int col = from; col <= to; ++col) Put(row, col, ch, colour);
  }
  void Text(int row, int col, std::string_view text, Colour colour) {
    for (char c : text) Put(row, col++, static_cast<std::uint8_t>(c), colour);
  }
  // Leaves a region unwritten, for the dialogs to write into.
  void Erase(int first_row, int last_row, int from, int to) {
    for (int row = first_row; row <= last_row; ++row) {
      for (int col = from; col <= to; ++col) Cell(row, col) = {};
    }
  }
  std::string Encode() const;

 private:
  PictureCell& Cell(int row, int col) { return cells_[row - 1][col - 1]; }

  int rows_;
  std::array<std::array<PictureCell, kPictureCols>, kScreenRows> cells_{};
};

void AppendParams(std::string& out, const std::vector<int>& params) {
  if (params.empty()) return;
  out += "\x1b[";
  for (size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out += ';';
    out += std::to_string(params[i]);
  }
  out += 'm';
}

// The shortest rendition that lets `pen` draw `cell`. A blank only needs its background.
std::vector<int> Rendition(Pen& pen, const PictureCell& cell) {
  bool blank = cell.ch == ' ';
  Pen want = PenFor(cell.colour);
  if (blank) {
    want.fg = pen.fg;
    want.bright = pen.bright;
  }
  if (pen == want) return {};

  Pen reset;
  std::vector<int> after_reset = {0};
  if (blank) {
    reset.bg = want.bg;
    if (want.bg != 0) after_reset.push_back(40 + want.bg);
  } else {
    reset = want;
    if (want.bright) after_reset.push_back(1);
    if (want.fg != 7) after_reset.push_back(30 + want.fg);
    if (want.bg != 0) after_reset.push_back(40 + want.bg);
  }

  // Brightness only goes off with a reset.
  if (pen.bright && !want.bright) {
    pen = reset;
    return after_reset;
  }
  std::vector<int> step;
  if (want.bright && !pen.bright) step.push_back(1);
  if (want.fg != pen.fg) step.push_back(30 + want.fg);
  if (want.bg != pen.bg) step.push_back(40 + want.bg);
  auto length = [](const std::vector<int>& params) {
    size_t n = 0;
    for (int p : params) n += p < 10 ? 2 : 3;
    return n;
  };
  if (length(after_reset) < length(step)) {
    pen = reset;
    return after_reset;
  }
  pen = want;
  return step;
}

std::string Canvas::Encode() const {
  std::string out;
  Pen pen;
  for (int row = 0; row < rows_; ++row) {
    const auto& cells = cells_[row];
    int end = kPictureCols;
    while (end > 0 && !cells[end - 1].written) --end;
    int skipped = 0;
    for (int col = 0; col < end; ++col) {
      const PictureCell& cell = cells[col];
      if (!cell.written) {
        ++skipped;
        continue;
      }
      if (skipped > 0) {
        out += "\x1b[" + std::to_string(skipped) + "C";
        skipped = 0;
      }
      AppendParams(out, Rendition(pen, cell));
      out += static_cast<char>(cell.ch);
    }
    out += "\r\n";
  }
  out += "\x1b[0m";
  return out;
}

// The band's cells that fall in columns `from` to `to` of `row`, running down to the left.
void DrawBand(Canvas& canvas, int row, int from, int to) {
  for (int k = 1; k <= static_cast<int>(kBand.size()); ++k) {
    int col = k + 3 - row;
    if (col < from || col > to || kBand[k - 1] == ' ') continue;
    canvas.Put(row, col, static_cast<std::uint8_t>(kBand[k - 1]), kDarkGrey);
  }
}

// Loose shade cells below the panel, from `col` rightwards.
void DrawShades(Canvas& canvas, int row, int col, std::string_view shades) {
  canvas.Text(row, col, shades, kDarkGrey);
}

// Row 1 to 3 hold the whole band; beside the panel only what lies left of it.
void DrawBandAbovePanel(Canvas& canvas, int panel_bottom) {
  for (int row = 1; row <= 3; ++row) DrawBand(canvas, row, 1, kPictureCols);
  for (int row = 4; row <= panel_bottom; ++row) DrawBand(canvas, row, 1, 9);
}

// The grey panel and the blue box on it, with the title; `bottom` is the box's bottom row.
// Interior rows come filled with blanks on blue for the screens to carve into.
void DrawFrame(Canvas& canvas, int bottom, std::string_view title, int ornament_col) {
  DrawBandAbovePanel(canvas, bottom + 1);
  for (int row = 4; row <= bottom + 1; ++row) {
    canvas.Put(row, 10, kFullBlock, kLightGrey);
    canvas.Put(row, 72, kFullBlock, kLightGrey);
  }
  canvas.Fill(4, 11, 71, kUpperHalf, kLightGrey);

  canvas.Put(5, 11, ' ', kLightGrey);
  canvas.Put(5, 12, kTopLeft, kBlue);
  canvas.Fill(5, 13, 69, kHorizontal, kBlue);
  canvas.Put(5, 70, kTopRight, kBlue);
  canvas.Put(5, 71, ' ', kLightGrey);

  for (int row = 6; row <= bottom; ++row) {
    canvas.Put(row, 11, ' ', kLightGrey);
    canvas.Put(row, 71, ' ', kLightGreyOnBlue);
    if (row == 7 || row == bottom) {
      canvas.Put(row, 12, row == 7 ? kLeftTee : kBottomLeft, kBlue);
      canvas.Put(row, 13, kHorizontal, kBlue);
      canvas.Fill(row, 14, 69, kHorizontal, kLightBlueOnBlue);
      canvas.Put(row, 70, row == 7 ? kRightTee : kBottomRight, kLightBlueOnBlue);
    } else {
      canvas.Put(row, 12, kVertical, kBlue);
      canvas.Put(row, 13, ' ', kLightGrey);
      canvas.Fill(row, 14, 69, ' ', kLightGreyOnBlue);
      canvas.Put(row, 70, kVertical, kLightBlueOnBlue);
    }
  }

  const std::string ornaments(3, static_cast<char>(kOrnament));
  canvas.Text(6, ornament_col, ornaments, kLightBlueOnBlue);
  canvas.Text(6, ornament_col + 3, title, kWhiteOnBlue);
  canvas.Text(6, ornament_col + 3 + static_cast<int>(title.size()), ornaments, kLightBlueOnBlue);

  canvas.Put(bottom + 1, 10, kFullBlock, kLightGrey);
  canvas.Fill(bottom + 1, 11, 13, kLowerHalf, kLightGrey);
  canvas.Fill(bottom + 1, 14, 71, kLowerHalf, kLightGreyOnBlue);
}

// A labelled field: marks in front of the label and around the empty field.
void DrawField(Canvas& canvas, int row, int mark_col, std::string_view label, int field_from,
               int field_to) {
  canvas.Put(row, mark_col, kRightHalf, kLightBlueOnBlue);
  canvas.Text(row, mark_col + 2, label, kWhiteOnBlue);
  canvas.Put(row, field_from - 1, kRightHalf, kLightBlueOnBlue);
  canvas.Erase(row, row, field_from, field_to);
  canvas.Put(row, field_to + 1, kLeftHalf, kLightBlueOnBlue);
}

// Centred so that the middle of the line falls between columns 40 and 41.
void DrawCredit(Canvas& canvas, int row, std::string_view text) {
  canvas.Text(row, 41 - static_cast<int>(text.size()) / 2, text, kWhiteOnBlue);
}

// The menu and editor screens share everything but the menu items.
Canvas EditorCanvas() {
  Canvas canvas(22);
  DrawFrame(canvas, 19, "Talwick Editor", 31);
  canvas.Erase(8, 15, 20, 65);
  DrawCredit(canvas, 16, "Talwick keeps the FidoNet node list NODE.DAT");
  DrawCredit(canvas, 17, "and the hold flags of schedules A to D");
  DrawCredit(canvas, 18, "It writes ROUTE.FD for your mailer");
  DrawShades(canvas, 21, 1, "\xB2\xB1\xB0");
  DrawShades(canvas, 21, 11, "\xB0");
  DrawBand(canvas, 22, 1, kPictureCols);
  return canvas;
}

// A menu item: "{", the key letter, and the rest of the words.
void DrawItem(Canvas& canvas, int row, int col, char key, std::string_view rest) {
  canvas.Put(row, col, '{', kWhite);
  canvas.Put(row, col + 1, static_cast<std::uint8_t>(key), kYellow);
  canvas.Text(row, col + 2, rest, kWhite);
}

}  // namespace

std::string SCR1() {
  Canvas canvas = EditorCanvas();
  DrawItem(canvas, 10, 24, 'A', "}dd a Node");
  DrawItem(canvas, 10, 47, 'D', "}rop a Node");
  DrawItem(canvas, 12, 29, 'M', "}ake a New ");
  canvas.Text(12, 42, "ROUTE.FD ", kYellow);
  canvas.Text(12, 51, "File", kWhite);
  DrawItem(canvas, 14, 38, 'Q', "}uit");
  return canvas.Encode();
}

std::string SCR3() { return EditorCanvas().Encode(); }

std::string SCR4() {
  Canvas canvas(22);
  DrawFrame(canvas, 18, "Talwick.CFG", 31);
  DrawField(canvas, 9, 16, "Your FidoNet Number? ", 40, 67);
  DrawField(canvas, 11, 16, "Your BBS Name?", 40, 67);
  DrawField(canvas, 13, 16, "Your FULL NAME?", 40, 67);
  canvas.Erase(15, 17, 16, 68);
  DrawShades(canvas, 20, 1, "\xDB\xB2\xB1\xB0");
  DrawShades(canvas, 20, 11, "\xB0");
  DrawShades(canvas, 21, 1, "\xB2\xB1\xB0");
  DrawShades(canvas, 21, 10, "\xB0\xB1\xB1\xB0\xB0");
  DrawShades(canvas, 21, 20, "\xB0\xB0\xB0\xB0");
  DrawShades(canvas, 21, 28, "\xB0\xB0\xB0");
  DrawShades(canvas, 21, 36, "\xB0\xB0");
  DrawShades(canvas, 21, 44, "\xB0");
  DrawBand(canvas, 22, 1, kPictureCols);
  return canvas.Encode();
}

std::string SCR5() {
  Canvas canvas(23);
  DrawFrame(canvas, 20, "Talwick.CFG", 33);
  DrawField(canvas, 8, 15, "Node Number?", 40, 55);
  constexpr std::string_view kSchedules = "ABCD";
  for (int i = 0; i < 4; ++i) {
    std::string label = "Hold During Schedule ";
    label += kSchedules[i];
    DrawField(canvas, 10 + 2 * i, 15, label, 40, 40);
  }
  canvas.Erase(18, 19, 16, 68);
  DrawShades(canvas, 22, 1, "\xB1\xB0");
  DrawShades(canvas, 22, 11, "\xB0");
  DrawShades(canvas, 23, 1, "\xB0");
  DrawShades(canvas, 23, 10, "\xB1\xB2\xB1\xB0");
  DrawShades(canvas, 23, 19, "\xB0\xB1\xB1\xB0");
  DrawShades(canvas, 23, 27, "\xB0\xB1\xB0");
  DrawShades(canvas, 23, 35, "\xB0\xB0");
  DrawShades(canvas, 23, 43, "\xB0");
  return canvas.Encode();
}

}  // namespace talwick
