/*
 * Draws each picture by interpreting its bytes onto two Screens, one cleared and one filled with a
 * marker cell, then compares the result cell by cell with what the layout calls for. The
 * parameterised tests take their row numbers, titles and shades from `kScreens` and cover what the
 * four pictures share, while the plain tests after them cover what stands inside each box. The
 * helpers check closed column ranges of one row and build on each other, from blanks and glyphs up
 * to text and menu items. One test leaves the screen aside and parses the raw bytes, to keep the
 * streams short and regular.
 */
#include "pictures/screens.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/palette.h"
#include "console/screen.h"
#include "pictures/picture.h"

namespace talwick {
namespace {

// A cell no picture can produce (pictures never blink), to see which cells were written.
constexpr Cell kUntouched{0x07, Colour{13, true, 5}};

// A picture written on a cleared screen, and once more over untouched cells.
struct Rendered {
  Screen screen;
  Screen marked;
  // Comparing with the marker finds spaces the picture really wrote. On the cleared screen, a
  // written space in default colours would look the same as a cell that was skipped.
  bool Written(int row, int col) const { return !(marked.at(row, col) == kUntouched); }
};

// Interprets the picture twice, each time with a new PictureState, so that no colour or position
// left by the first pass can affect the second.
Rendered Render(const std::string& picture) {
  Rendered out;
  out.screen.Clear(Colour{});
  PictureState state;
  InterpretPicture(out.screen, state, picture);
  // Rows and columns count from 1 here and in every helper, so the loops include both kScreenRows
  // and kScreenCols.
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) out.marked.at(row, col) = kUntouched;
  }
  PictureState fresh;
  InterpretPicture(out.marked, fresh, picture);
  return out;
}

// Blanks look alike whatever their foreground.
bool LookAlike(const Cell& a, const Cell& b) {
  // Two spaces that differ only in foreground count as equal, but a different background or blink
  // would be visible and still fails. Other characters must match in full.
  if (a.ch == ' ' && b.ch == ' ')
    return a.colour.bg == b.colour.bg && a.colour.blink == b.colour.blink;
  return a == b;
}

std::string Where(int row, int col) {
  return "row " + std::to_string(row) + " col " + std::to_string(col);
}

// Demands both that the picture skipped the cell and that the cleared screen still shows a default
// blank there. Both ends of the range are included, and a range with `from` above `to` checks
// nothing, which ShadesBelowThePanel relies on.
void ExpectEmpty(const Rendered& r, int row, int from, int to) {
  for (int col = from; col <= to; ++col) {
    EXPECT_FALSE(r.Written(row, col)) << Where(row, col);
    EXPECT_EQ(r.screen.at(row, col), (Cell{' ', Colour{}})) << Where(row, col);
  }
}

// A written space; its foreground cannot be seen.
// Blanks in any foreground on the background `back`.
void ExpectBlanks(const Rendered& r, int row, int from, int to, Colour back) {
  for (int col = from; col <= to; ++col) {
    EXPECT_TRUE(r.Written(row, col)) << Where(row, col);
    EXPECT_EQ(r.screen.at(row, col).ch, ' ') << Where(row, col);
    // `back` is a plain colour constant such as kBlue, which carries its colour number in `fg`.
    // That is why a cell's background is compared with a foreground.
    EXPECT_EQ(r.screen.at(row, col).colour.bg, back.fg) << Where(row, col);
  }
}

// Compares character, foreground, background and blink at once. It needs no call to Written for
// visible characters, as a cleared screen holds only spaces.
void ExpectGlyphs(const Rendered& r, int row, int from, int to, std::uint8_t ch, Colour colour) {
  for (int col = from; col <= to; ++col) {
    EXPECT_EQ(r.screen.at(row, col), (Cell{ch, colour})) << Where(row, col);
  }
}

// Text from `col`; its spaces are blanks on the text's background.
void ExpectText(const Rendered& r, int row, int col, std::string_view text, Colour colour) {
  for (char c : text) {
    if (c == ' ') {
      // ExpectBlanks reads the wanted background from `fg`, so the text's background is moved into
      // that place.
      ExpectBlanks(r, row, col, col, Colour{colour.bg, false, 0});
    } else {
      // The cast keeps code page 437 bytes above 0x7F positive where char is signed; 0xB0 would
      // otherwise be negative before the comparison.
      ExpectGlyphs(r, row, col, col, static_cast<std::uint8_t>(c), colour);
    }
    ++col;
  }
}

// Fills a label up to its column width with spaces, which ExpectText then requires to be written.
// It also cuts a longer text, so `width` must not be less than the label's length.
std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// The shade band as its table lists it: groups of shades, each followed by empty cells.
std::vector<std::uint8_t> Band() {
  // The number is the count of empty cells after the shades. The lengths add up to 14 + 13 + 10 +
  // 8 + 8 + 8 + 1 = 62 cells, the size ExpectBandRow asserts.
  const std::vector<std::pair<std::string, int>> groups = {
      {"\xB0\xB1\xB2\xDB\xDB\xB2\xB1\xB0", 6},
      {"\xB0\xB1\xB2\xDB\xB2\xB1\xB0", 6},
      {"\xB0\xB1\xB2\xB1\xB0", 5},
      {"\xB0\xB1\xB1\xB0", 4},
      {"\xB0\xB1\xB0", 5},
      {"\xB0\xB0", 6},
      {"\xB0", 0},
  };
  std::vector<std::uint8_t> band;
  for (const auto& [shades, empty] : groups) {
    for (char c : shades) band.push_back(static_cast<std::uint8_t>(c));
    // Zero can stand for an empty cell because no shade in the table has that value.
    band.insert(band.end(), empty, 0);
  }
  return band;
}

// Row `row` of the band in columns `from` to `to`: cell k lies in column k + 3 - row.
void ExpectBandRow(const Rendered& r, int row, int from, int to) {
  const std::vector<std::uint8_t> band = Band();
  ASSERT_EQ(band.size(), 62u);
  for (int col = from; col <= to; ++col) {
    // The band moves one column left with each row down. Its first cell is in column 3 of row 1,
    // column 2 of row 2 and column 1 of row 3; in row 4, column 1 already shows cell 2. Columns
    // before the first or after the last cell give a k outside 1 to 62 and must be empty.
    int k = col + row - 3;
    if (k >= 1 && k <= 62 && band[k - 1] != 0) {
      ExpectGlyphs(r, row, col, col, band[k - 1], kDarkGrey);
    } else {
      ExpectEmpty(r, row, col, col);
    }
  }
}

// A row below the panel: loose shades (each start column with its cells), or the whole band.
struct RowBelow {
  int row;
  // The start columns must ascend, as the test walks the row once from left to right and checks
  // the gaps between them.
  std::vector<std::pair<int, std::string>> shades;
  bool whole_band = false;
};

// One picture with the measures that set it apart from the others. `build` is a function pointer,
// so each test makes its picture anew.
struct ScreenCase {
  std::string name;
  std::string (*build)();
  int bottom;    // the box's bottom row
  int last_row;  // the picture's last row
  std::string title;
  // The column of the first of the three ornament characters before the title; the other title
  // positions are computed from it.
  int ornament_col;
  std::vector<RowBelow> below;
};

// Names the case in the test's output, rather than its bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// Must stay above kScreens, which copies it while being initialised; objects in one source file
// are initialised in the order of their definitions.
const std::vector<RowBelow> kBelowMenu = {
    {21, {{1, "\xB2\xB1\xB0"}, {11, "\xB0"}}},
    {22, {}, true},
};

// The rows in `below` start at bottom + 2, since the panel's lower edge takes bottom + 1. A new
// picture that shares this frame needs only an entry here to go through all the EveryScreenTest
// tests.
const std::vector<ScreenCase> kScreens = {
    {"Menu", SCR1, 19, 22, "Talwick Editor", 31, kBelowMenu},
    {"Editor", SCR3, 19, 22, "Talwick Editor", 31, kBelowMenu},
    {"Configuration",
     SCR4,
     18,
     22,
     "Talwick.CFG",
     31,
     {
         {20, {{1, "\xDB\xB2\xB1\xB0"}, {11, "\xB0"}}},
         {21,
          {{1, "\xB2\xB1\xB0"},
           {10, "\xB0\xB1\xB1\xB0\xB0"},
           {20, "\xB0\xB0\xB0\xB0"},
           {28, "\xB0\xB0\xB0"},
           {36, "\xB0\xB0"},
           {44, "\xB0"}}},
         {22, {}, true},
     }},
    {"Node",
     SCR5,
     20,
     23,
     "Talwick.CFG",
     33,
     {
         {22, {{1, "\xB1\xB0"}, {11, "\xB0"}}},
         {23,
          {{1, "\xB0"},
           {10, "\xB1\xB2\xB1\xB0"},
           {19, "\xB0\xB1\xB1\xB0"},
           {27, "\xB0\xB1\xB0"},
           {35, "\xB0\xB0"},
           {43, "\xB0"}}},
     }},
};

class EveryScreenTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(EveryScreenTest, FrameAroundTheInterior) {
  const ScreenCase& c = GetParam();
  const Rendered r = Render(c.build());
  const int b = c.bottom;
  // The grey edge in columns 10 and 72 runs one row beyond the box at either end: with the bottom
  // at 19, the edge covers rows 4 to 20 and the box rows 5 to 19.
  for (int row = 4; row <= b + 1; ++row) {
    ExpectGlyphs(r, row, 10, 10, 0xDB, kLightGrey);
    ExpectGlyphs(r, row, 72, 72, 0xDB, kLightGrey);
  }
  ExpectGlyphs(r, 4, 11, 71, 0xDF, kLightGrey);

  ExpectBlanks(r, 5, 11, 11, kBlack);
  ExpectGlyphs(r, 5, 12, 12, 0xC9, kBlue);
  ExpectGlyphs(r, 5, 13, 69, 0xCD, kBlue);
  ExpectGlyphs(r, 5, 70, 70, 0xBB, kBlue);
  ExpectBlanks(r, 5, 71, 71, kBlack);

  // Below the top line, the background changes from black to blue at column 14, so column 13 is
  // checked apart from columns 14 to 69, and the left and right borders have different colours.
  for (int row = 6; row <= b; ++row) {
    ExpectBlanks(r, row, 11, 11, kBlack);
    ExpectBlanks(r, row, 71, 71, kBlue);
    // Row 7 divides the title from the interior and row b closes the box. Both are horizontal
    // lines and differ only in their end characters; the other rows have just the two vertical
    // borders.
    if (row == 7 || row == b) {
      ExpectGlyphs(r, row, 12, 12, row == 7 ? 0xCC : 0xC8, kBlue);
      ExpectGlyphs(r, row, 13, 13, 0xCD, kBlue);
      ExpectGlyphs(r, row, 14, 69, 0xCD, kLightBlueOnBlue);
      ExpectGlyphs(r, row, 70, 70, row == 7 ? 0xB9 : 0xBC, kLightBlueOnBlue);
    } else {
      ExpectGlyphs(r, row, 12, 12, 0xBA, kBlue);
      ExpectBlanks(r, row, 13, 13, kBlack);
      ExpectGlyphs(r, row, 70, 70, 0xBA, kLightBlueOnBlue);
    }
  }

  ExpectGlyphs(r, b + 1, 11, 13, 0xDC, kLightGrey);
  // The lower edge changes its background at column 14 too, in line with the rows above it.
  ExpectGlyphs(r, b + 1, 14, 71, 0xDC, kLightGreyOnBlue);
}

TEST_P(EveryScreenTest, TitleBetweenOrnamentsAndBorderInColumn70) {
  const ScreenCase& c = GetParam();
  const Rendered r = Render(c.build());
  const int first = c.ornament_col;
  // The title follows three ornament characters. For the menu this gives 31 + 3 + 14 = 48, so the
  // second ornament fills columns 48 to 50 and blanks follow from 51 to 69.
  const int after_title = first + 3 + static_cast<int>(c.title.size());
  ExpectBlanks(r, 6, 14, first - 1, kBlue);
  ExpectGlyphs(r, 6, first, first + 2, 0xF7, kLightBlueOnBlue);
  ExpectText(r, 6, first + 3, c.title, kWhiteOnBlue);
  ExpectGlyphs(r, 6, after_title, after_title + 2, 0xF7, kLightBlueOnBlue);
  ExpectBlanks(r, 6, after_title + 3, 69, kBlue);
  ExpectGlyphs(r, 6, 70, 70, 0xBA, kLightBlueOnBlue);
}

TEST_P(EveryScreenTest, ShadeBandAboveAndBesideThePanel) {
  const ScreenCase& c = GetParam();
  const Rendered r = Render(c.build());
  for (int row = 1; row <= 3; ++row) ExpectBandRow(r, row, 1, kScreenCols);
  // Beside the panel the band is visible only up to column 9, because the panel's edge starts in
  // column 10.
  for (int row = 4; row <= c.bottom + 1; ++row) ExpectBandRow(r, row, 1, 9);
}

TEST_P(EveryScreenTest, ShadesBelowThePanel) {
  const ScreenCase& c = GetParam();
  const Rendered r = Render(c.build());
  for (const RowBelow& below : c.below) {
    SCOPED_TRACE("row " + std::to_string(below.row));
    if (below.whole_band) {
      ExpectBandRow(r, below.row, 1, kScreenCols);
      continue;
    }
    // `col` is the first column not yet checked. In row 21 of the menu, the shades at 1 take
    // columns 1 to 3 and move it to 4, the gap 4 to 10 must be empty, and the shade at 11 moves it
    // to 12, from where the rest of the row must be empty.
    int col = 1;
    for (const auto& [start, shades] : below.shades) {
      ExpectEmpty(r, below.row, col, start - 1);
      ExpectText(r, below.row, start, shades, kDarkGrey);
      col = start + static_cast<int>(shades.size());
    }
    ExpectEmpty(r, below.row, col, kScreenCols);
  }
}

TEST_P(EveryScreenTest, NothingRightOfColumn72OrBelowTheLastRow) {
  const ScreenCase& c = GetParam();
  const Rendered r = Render(c.build());
  for (int row = 1; row <= kScreenRows; ++row) {
    ExpectEmpty(r, row, 73, kScreenCols);
    if (row > c.last_row) ExpectEmpty(r, row, 1, 72);
  }
  // Without this check a `last_row` set too high would pass, since the loop above only proves that
  // the rows after it are empty.
  bool last_row_written = false;
  for (int col = 1; col <= 72; ++col) last_row_written |= r.Written(c.last_row, col);
  EXPECT_TRUE(last_row_written);
}

// A caller may send one more line end after the picture. If that scrolled the screen, the rows
// would move up and differ from the plain rendering.
TEST_P(EveryScreenTest, ExtraLineEndDoesNotScroll) {
  const std::string picture = GetParam().build();
  const Rendered plain = Render(picture);
  Screen screen;
  screen.Clear(Colour{});
  PictureState state;
  InterpretPicture(screen, state, picture + "\r\n");
  EXPECT_LE(screen.cursor_row(), kScreenRows);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      ASSERT_EQ(screen.at(row, col), plain.screen.at(row, col)) << Where(row, col);
    }
  }
}

// The defaults are the state after a reset, so assigning Rendition{} is the whole effect of
// parameter 0.
struct Rendition {
  int fg = 37;
  bool bright = false;
  int bg = 40;
  friend bool operator==(const Rendition&, const Rendition&) = default;
};

// Rows ended by CR LF, cursor forward and renditions with the listed parameters only, no
// rendition that could have been left out or merged, and the reset as the very last bytes.
TEST_P(EveryScreenTest, CompactStreamOfTheTwoSequences) {
  const ScreenCase& c = GetParam();
  const std::string text = c.build();
  const std::set<int> allowed = {0, 1, 30, 33, 34, 37, 40, 44};
  Rendition pen;
  // Only a printable byte clears this flag. Two renditions with nothing but a cursor forward or a
  // line end between them therefore also fail, as they could have been merged.
  bool rendition_pending = false;  // a rendition with no character after it yet
  int rows = 0;
  size_t i = 0;
  while (i < text.size()) {
    // Unsigned, so that the shade and line characters above 0x7F pass the test for control bytes
    // below.
    const unsigned char ch = text[i];
    if (ch == 0x1B) {
      ASSERT_LT(i + 1, text.size());
      ASSERT_EQ(text[i + 1], '[') << "at byte " << i;
      size_t j = i + 2;
      std::vector<int> params;
      std::string digits;
      // A semicolon ends one number and the final letter ends the last, which is stored after the
      // loop: "1;37" gives 1 and 37. An empty number fails in either place, so a sequence may not
      // lean on a default value.
      while (j < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == ';')) {
        if (text[j] == ';') {
          ASSERT_FALSE(digits.empty()) << "at byte " << i;
          params.push_back(std::stoi(digits));
          digits.clear();
        } else {
          digits += text[j];
        }
        ++j;
      }
      ASSERT_LT(j, text.size());
      ASSERT_FALSE(digits.empty()) << "a sequence without a count at byte " << i;
      params.push_back(std::stoi(digits));
      if (text[j] == 'C') {
        EXPECT_EQ(params.size(), 1u) << "at byte " << i;
        EXPECT_GE(params[0], 1) << "at byte " << i;
      } else {
        ASSERT_EQ(text[j], 'm') << "at byte " << i;
        // The closing reset is required even when the pen already has the default colours, so it
        // alone may change nothing. It still has to follow a character like any other rendition.
        const bool last = j + 1 == text.size();
        EXPECT_FALSE(rendition_pending) << "two renditions in a row at byte " << i;
        const Rendition before = pen;
        // Parameters take effect from left to right, so a 0 placed after others would wipe them
        // out.
        for (int p : params) {
          EXPECT_TRUE(allowed.contains(p)) << p << " at byte " << i;
          if (p == 0) pen = Rendition{};
          if (p == 1) pen.bright = true;
          if (p >= 30 && p <= 37) pen.fg = p;
          if (p >= 40 && p <= 47) pen.bg = p;
        }
        EXPECT_TRUE(last || !(pen == before)) << "a rendition that changes nothing at byte " << i;
        rendition_pending = true;
      }
      i = j + 1;
      continue;
    }
    // Line ends are consumed in pairs. A lone line feed falls through to the control byte check
    // and fails there.
    if (ch == '\r') {
      ASSERT_LT(i + 1, text.size());
      EXPECT_EQ(text[i + 1], '\n') << "at byte " << i;
      ++rows;
      i += 2;
      continue;
    }
    EXPECT_GE(ch, 0x20) << "control byte at " << i;
    rendition_pending = false;
    ++i;
  }
  // The last row has its line end too, so the count of line ends equals the number of the last
  // row.
  EXPECT_EQ(rows, c.last_row);
  EXPECT_TRUE(text.ends_with("\x1b[0m"));
  EXPECT_LE(text.size(), 2200u) << "the pictures go over slow links";
  EXPECT_EQ(c.build(), text) << "a second call gives the same picture";
}

// GoogleTest builds the test names from `name`, so each entry in kScreens needs a distinct one
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Screens, EveryScreenTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return info.param.name; });

// Rows 8-15 of the menu and editor screens: blue margins around the window.
void ExpectWindowMargins(const Rendered& r) {
  // The window itself spans columns 20 to 65, which the tests for the two screens check on their
  // own.
  for (int row = 8; row <= 15; ++row) {
    ExpectBlanks(r, row, 14, 19, kBlue);
    ExpectBlanks(r, row, 66, 69, kBlue);
  }
}

// "{", the key letter in yellow, then the words.
void ExpectItem(const Rendered& r, int row, int col, char key, std::string_view rest) {
  // The item at column 24 has its brace there, the key in 25 and the ten characters of "}dd a
  // Node" in 26 to 35, so the caller expects empty cells from 36.
  ExpectText(r, row, col, "{", kWhite);
  ExpectText(r, row, col + 1, std::string(1, key), kYellow);
  ExpectText(r, row, col + 2, rest, kWhite);
}

TEST(MenuScreenTest, WindowHoldsOnlyTheItems) {
  const Rendered r = Render(SCR1());
  ExpectWindowMargins(r);
  // Empty here means skipped by the picture. The spaces inside an item, by contrast, must have
  // been written.
  for (int row : {8, 9, 11, 13, 15}) ExpectEmpty(r, row, 20, 65);

  ExpectEmpty(r, 10, 20, 23);
  ExpectItem(r, 10, 24, 'A', "}dd a Node");
  ExpectEmpty(r, 10, 36, 46);
  ExpectItem(r, 10, 47, 'D', "}rop a Node");
  ExpectEmpty(r, 10, 60, 65);

  ExpectEmpty(r, 12, 20, 28);
  ExpectItem(r, 12, 29, 'M', "}ake a New ");
  ExpectText(r, 12, 42, "ROUTE.FD ", kYellow);
  ExpectText(r, 12, 51, "File", kWhite);
  ExpectEmpty(r, 12, 55, 65);

  ExpectEmpty(r, 14, 20, 37);
  ExpectItem(r, 14, 38, 'Q', "}uit");
  ExpectEmpty(r, 14, 44, 65);
}

TEST(EditorScreenTest, WindowIsEmptyAndTheRestIsTheMenuScreen) {
  const Rendered editor = Render(SCR3());
  const Rendered menu = Render(SCR1());
  ExpectWindowMargins(editor);
  for (int row = 8; row <= 15; ++row) ExpectEmpty(editor, row, 20, 65);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      if (row >= 8 && row <= 15 && col >= 20 && col <= 65) continue;
      // Compares the marked screens, so a cell written by one picture and skipped by the other
      // shows up as a difference.
      EXPECT_TRUE(LookAlike(editor.marked.at(row, col), menu.marked.at(row, col)))
          << Where(row, col);
    }
  }
}

// Checks position and colour without fixing the wording, so the lines can be reworded as long as
// they stay centred.
TEST(MenuScreenTest, CreditLinesAreCentredBrightWhiteOnBlue) {
  const Rendered r = Render(SCR1());
  for (int row = 16; row <= 18; ++row) {
    ExpectBlanks(r, row, 14, 14, kBlue);
    ExpectBlanks(r, row, 69, 69, kBlue);
    int first = 0;
    int last = 0;
    for (int col = 14; col <= 69; ++col) {
      const Cell& cell = r.screen.at(row, col);
      EXPECT_TRUE(r.Written(row, col)) << Where(row, col);
      EXPECT_EQ(cell.colour.bg, kBlue.fg) << Where(row, col);
      if (cell.ch == ' ') continue;
      EXPECT_EQ(cell.colour, kWhiteOnBlue) << Where(row, col);
      if (first == 0) first = col;
      last = col;
    }
    ASSERT_NE(first, 0) << "row " << row << " holds no text";
    // Column c mirrors column 81 - c on an 80-column row, so centred text has ends that add up to
    // 81, such as 24 and 57. This can hold only for a text with an even number of characters.
    EXPECT_EQ(first + last, 81) << "row " << row << " runs from " << first << " to " << last;
  }
}

TEST(ConfigurationScreenTest, LabelsFieldsAndMessageArea) {
  const Rendered r = Render(SCR4());
  for (int row : {8, 10, 12, 14}) ExpectBlanks(r, row, 14, 69, kBlue);
  const std::vector<std::pair<int, std::string>> labels = {
      {9, "Your FidoNet Number? "}, {11, "Your BBS Name?"}, {13, "Your FULL NAME?"}};
  for (const auto& [row, label] : labels) {
    SCOPED_TRACE(label);
    ExpectBlanks(r, row, 14, 15, kBlue);
    ExpectGlyphs(r, row, 16, 16, 0xDE, kLightBlueOnBlue);
    ExpectBlanks(r, row, 17, 17, kBlue);
    // The label area is columns 18 to 38, 21 wide, and ends right before the mark in column 39.
    // The first label fills it exactly, counting its closing space.
    ExpectText(r, row, 18, Padded(label, 21), kWhiteOnBlue);
    ExpectGlyphs(r, row, 39, 39, 0xDE, kLightBlueOnBlue);
    ExpectEmpty(r, row, 40, 67);
    ExpectGlyphs(r, row, 68, 68, 0xDD, kLightBlueOnBlue);
    ExpectBlanks(r, row, 69, 69, kBlue);
  }
  for (int row = 15; row <= 17; ++row) {
    ExpectBlanks(r, row, 14, 15, kBlue);
    // The picture must leave these cells alone rather than write black blanks, which ExpectEmpty
    // tells apart.
    ExpectEmpty(r, row, 16, 68);
    ExpectBlanks(r, row, 69, 69, kBlue);
  }
}

TEST(NodeScreenTest, NodeAndHoldFieldsAndMessageArea) {
  const Rendered r = Render(SCR5());
  // Label row: marks in 15 and 39, the label from 17, the field from 40 to `field_end`.
  auto expect_field_row = [&](int row, const std::string& label, int field_end) {
    SCOPED_TRACE(label);
    ExpectBlanks(r, row, 14, 14, kBlue);
    ExpectGlyphs(r, row, 15, 15, 0xDE, kLightBlueOnBlue);
    ExpectBlanks(r, row, 16, 16, kBlue);
    // The label area is 22 wide, columns 17 to 38, and the "Hold During Schedule" labels fill it
    // completely.
    ExpectText(r, row, 17, Padded(label, 22), kWhiteOnBlue);
    ExpectGlyphs(r, row, 39, 39, 0xDE, kLightBlueOnBlue);
    ExpectEmpty(r, row, 40, field_end);
    ExpectGlyphs(r, row, field_end + 1, field_end + 1, 0xDD, kLightBlueOnBlue);
    ExpectBlanks(r, row, field_end + 2, 69, kBlue);
  };
  expect_field_row(8, "Node Number?", 55);
  // A `field_end` of 40 means a field of one cell, with the closing mark in 41 and blanks from 42;
  // the node number has sixteen cells, 40 to 55.
  expect_field_row(10, "Hold During Schedule A", 40);
  expect_field_row(12, "Hold During Schedule B", 40);
  expect_field_row(14, "Hold During Schedule C", 40);
  expect_field_row(16, "Hold During Schedule D", 40);
  for (int row : {9, 11, 13, 15, 17}) ExpectBlanks(r, row, 14, 69, kBlue);
  for (int row = 18; row <= 19; ++row) {
    ExpectBlanks(r, row, 14, 15, kBlue);
    ExpectEmpty(r, row, 16, 68);
    ExpectBlanks(r, row, 69, 69, kBlue);
  }
}

}  // namespace
}  // namespace talwick
