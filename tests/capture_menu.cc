// Captures talwick's main menu as a terminal shows it, through the same emulator the
// end-to-end tests read the screen with, and keeps it in the repository: doc/menu.txt
// (UTF-8 text), doc/menu.svg (every cell with its PC colours) and the picture in
// README.md between its two markers.
//
// Usage: capture_menu [--check] REPOSITORY
//   --check: write nothing; exit 1 when a kept picture differs from the running program.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e_support.h"
#include "pty_session.h"

namespace talwick::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr std::string_view kReadmeStart = "<!-- menu picture: made by scripts/capture-menu -->";
constexpr std::string_view kReadmeEnd = "<!-- end of menu picture -->";

struct Capture {
  std::vector<std::vector<std::string>> text;  // [row][col]: the cell's character in UTF-8
  std::vector<std::vector<PcColour>> colour;
  CursorPos cursor;
};

Capture CaptureMenu() {
  ScratchDir dir;
  WriteFile(dir.path() / "TALWICK.CFG", kConfig);
  PtyOptions options;
  options.program = TALWICK_BINARY;
  options.dir = dir.path();
  options.rows = kRows;
  options.cols = kCols;
  PtySession session(options);
  // The menu is complete once the cursor waits at the choice and nothing more comes.
  if (!session.WaitUntil([&] {
        return session.Cursor() == CursorPos{14, 45};
      }) ||
      !session.WaitForQuiet(milliseconds(300))) {
    throw std::runtime_error("the menu did not appear:\n" + session.ScreenText());
  }
  Capture capture;
  capture.cursor = session.Cursor();
  for (int row = 1; row <= kRows; ++row) {
    capture.text.emplace_back();
    capture.colour.emplace_back();
    for (int col = 1; col <= kCols; ++col) {
      capture.text.back().push_back(session.CellText(row, col));
      capture.colour.back().push_back(session.CellColour(row, col));
    }
  }
  session.Type("Q\r");
  session.WaitExit();
  return capture;
}

// The rows with their trailing blanks dropped, empty rows at the end left out.
std::string MenuText(const Capture& capture) {
  std::vector<std::string> rows;
  for (const std::vector<std::string>& cells : capture.text) {
    std::string row;
    for (const std::string& cell : cells) row += cell;
    rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// ---- SVG ----

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 18;
constexpr const char* kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// Block and shade characters are drawn as rectangles, so they join up whatever font
// shows the picture: the part of the cell they fill and how opaque it is.
struct BlockShape {
  std::string_view glyph;
  double x, y, width, height, opacity;
};
constexpr BlockShape kBlocks[] = {
    {"█", 0, 0, 1, 1, 1},   {"▀", 0, 0, 1, 0.5, 1},   {"▄", 0, 0.5, 1, 0.5, 1},
    {"▌", 0, 0, 0.5, 1, 1}, {"▐", 0.5, 0, 0.5, 1, 1}, {"░", 0, 0, 1, 1, 0.25},
    {"▒", 0, 0, 1, 1, 0.5}, {"▓", 0, 0, 1, 1, 0.75},
};

const BlockShape* BlockOf(const std::string& glyph) {
  for (const BlockShape& block : kBlocks) {
    if (block.glyph == glyph) return &block;
  }
  return nullptr;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string Escaped(const std::string& glyph) {
  if (glyph == "&") return "&amp;";
  if (glyph == "<") return "&lt;";
  if (glyph == ">") return "&gt;";
  return glyph;
}

std::string BlinkClass(bool blink) { return blink ? " class=\"blink\"" : ""; }

void AppendRect(std::string& svg, double x, double y, double width, double height, int colour,
                double opacity = 1, bool blink = false) {
  svg += "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" + Number(width) +
         "\" height=\"" + Number(height) + "\" fill=\"" + kPalette[colour] + "\"";
  if (opacity != 1) svg += " fill-opacity=\"" + Number(opacity) + "\"";
  svg += BlinkClass(blink) + "/>\n";
}

std::string MenuSvg(const Capture& capture) {
  int width = kCols * kCellWidth, height = kRows * kCellHeight;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                    std::to_string(width) + " " + std::to_string(height) + "\">\n";
  svg +=
      "<style>text{font-family:'DejaVu Sans Mono',Consolas,monospace;font-size:15.5px;"
      "white-space:pre}.blink{animation:blink 1s steps(1) infinite}"
      "@keyframes blink{50%{opacity:0}}</style>\n";
  AppendRect(svg, 0, 0, width, height, 0);
  for (int row = 0; row < kRows; ++row) {
    const std::vector<std::string>& cells = capture.text[row];
    const std::vector<PcColour>& colours = capture.colour[row];
    int y = row * kCellHeight;
    // Backgrounds, a run of cells at a time.
    for (int col = 0; col < kCols;) {
      int end = col;
      while (end < kCols && colours[end].bg == colours[col].bg) ++end;
      if (colours[col].bg != 0) {
        AppendRect(svg, col * kCellWidth, y, (end - col) * kCellWidth, kCellHeight,
                   colours[col].bg);
      }
      col = end;
    }
    // Blocks, and runs of text in one colour.
    for (int col = 0; col < kCols;) {
      const PcColour& colour = colours[col];
      int end = col + 1;
      if (const BlockShape* block = BlockOf(cells[col])) {
        while (end < kCols && cells[end] == cells[col] && colours[end] == colour) ++end;
        AppendRect(svg, (col + block->x) * kCellWidth, y + block->y * kCellHeight,
                   (end - col) * block->width * kCellWidth, block->height * kCellHeight, colour.fg,
                   block->opacity, colour.blink);
      } else if (cells[col] != " ") {
        while (end < kCols && cells[end] != " " && !BlockOf(cells[end]) && colours[end] == colour) {
          ++end;
        }
        std::string xs, glyphs;
        for (int c = col; c < end; ++c) {
          xs += (c > col ? " " : "") + std::to_string(c * kCellWidth);
          glyphs += Escaped(cells[c]);
        }
        svg += "<text x=\"" + xs + "\" y=\"" + Number(y + 14.4) + "\" fill=\"" +
               kPalette[colour.fg] + "\"" + BlinkClass(colour.blink) + ">" + glyphs + "</text>\n";
      }
      col = end;
    }
  }
  // The cursor waiting at the choice.
  AppendRect(svg, (capture.cursor.col - 1) * kCellWidth, capture.cursor.row * kCellHeight - 3,
             kCellWidth, 2, capture.colour[capture.cursor.row - 1][capture.cursor.col - 1].fg, 1,
             true);
  svg += "</svg>\n";
  return svg;
}

// ---- README ----

// The README with the picture between its markers; empty when a marker is missing.
std::string ReadmeWithPicture(const std::string& readme, const std::string& text) {
  size_t start = readme.find(kReadmeStart);
  size_t end = readme.find(kReadmeEnd);
  if (start == std::string::npos || end == std::string::npos || end < start) return {};
  start += kReadmeStart.size();
  return readme.substr(0, start) + "\n```text\n" + text + "```\n" + readme.substr(end);
}

// Writes or checks one kept file; false when checking finds it differs.
bool Keep(const fs::path& file, const std::string& content, bool check) {
  if (check) {
    if (ReadFile(file) == content) return true;
    std::fprintf(stderr, "%s differs from the running program: run scripts/capture-menu\n",
                 file.c_str());
    return false;
  }
  WriteFile(file, content);
  std::printf("wrote %s\n", file.c_str());
  return true;
}

int Run(int argc, char** argv) {
  bool check = argc == 3 && std::string_view(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: %s [--check] REPOSITORY\n", argv[0]);
    return 2;
  }
  fs::path repository = argv[argc - 1];
  Capture capture = CaptureMenu();
  std::string text = MenuText(capture);
  std::string readme = ReadmeWithPicture(ReadFile(repository / "README.md"), text);
  if (readme.empty()) {
    std::fprintf(stderr, "README.md lacks the lines %s and %s\n", kReadmeStart.data(),
                 kReadmeEnd.data());
    return 1;
  }
  bool same = Keep(repository / "doc" / "menu.txt", text, check);
  same = Keep(repository / "doc" / "menu.svg", MenuSvg(capture), check) && same;
  same = Keep(repository / "README.md", readme, check) && same;
  return same ? 0 : 1;
}

}  // namespace
}  // namespace talwick::testing

int main(int argc, char** argv) {
  try {
    return talwick::testing::Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "capture_menu: %s\n", e.what());
    return 1;
  }
}
