#include "viewer/frame.h"

#include <vector>

#include "console/cp437.h"
#include "viewer/page_text.h"

namespace talwick {
namespace {

constexpr int kTabWidth = 8;

void AppendByte(std::string& out, unsigned char byte, Charset charset) {
  if (charset == Charset::kUtf8) {
    AppendUtf8(out, Cp437ToUnicode(byte));
  } else {
    // A PC-ANSI terminal would act on control bytes instead of showing them.
    out += static_cast<char>(byte < 0x20 || byte == 0x7F ? '.' : byte);
  }
}

// Reverse video and the cursor's visibility as each kind of terminal takes them: PC-ANSI
// terminals know no reverse or cursor sequences, so they get black on light grey.
const char* ReverseOn(Charset charset) {
  return charset == Charset::kUtf8 ? "\x1b[7m" : "\x1b[0;30;47m";
}
const char* ReverseOff(Charset charset) {
  return charset == Charset::kUtf8 ? "\x1b[27m" : "\x1b[0m";
}
const char* HideCursor(Charset charset) { return charset == Charset::kUtf8 ? "\x1b[?25l" : ""; }
const char* ShowCursor(Charset charset) { return charset == Charset::kUtf8 ? "\x1b[?25h" : ""; }

void MoveTo(std::string& out, int row, int col) {
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// A text row: tabs expanded, cut at the terminal's width, hits marked.
void AppendLine(std::string& out, std::string_view line, std::string_view search, int cols,
                Charset charset) {
  std::vector<bool> marked(line.size(), false);
  for (std::optional<size_t> at = FindInLine(line, search); at;
       at = FindInLine(line, search, *at + search.size())) {
    for (size_t i = 0; i < search.size(); ++i) marked[*at + i] = true;
  }
  int col = 0;
  bool reverse = false;
  for (size_t i = 0; i < line.size() && col < cols; ++i) {
    if (marked[i] != reverse) {
      reverse = marked[i];
      out += reverse ? ReverseOn(charset) : ReverseOff(charset);
    }
    unsigned char byte = static_cast<unsigned char>(line[i]);
    if (byte == '\t') {
      do {
        out += ' ';
      } while (++col < cols && col % kTabWidth != 0);
      continue;
    }
    AppendByte(out, byte, charset);
    ++col;
  }
  if (reverse) out += ReverseOff(charset);
}

}  // namespace

std::string RenderPagerFrame(const PagerState& state, Charset charset) {
  std::string out = HideCursor(charset);
  out += "\x1b[0m";
  int text_rows = TextRows(state);
  for (int row = 0; row < text_rows; ++row) {
    MoveTo(out, row + 1, 1);
    out += "\x1b[K";
    size_t index = state.top + static_cast<size_t>(row);
    if (index < state.lines.size()) {
      AppendLine(out, state.lines[index], state.search, state.cols, charset);
    }
  }
  MoveTo(out, state.rows, 1);
  out += "\x1b[K";
  std::string status = PagerStatusText(state);
  if (status.size() > static_cast<size_t>(state.cols)) status.resize(state.cols);
  if (state.mode == PagerState::Mode::kTypingSearch) {
    // The text being typed, with the cursor after it.
    for (unsigned char byte : status) AppendByte(out, byte, charset);
    out += ShowCursor(charset);
  } else {
    status.resize(state.cols, ' ');
    out += ReverseOn(charset);
    for (unsigned char byte : status) AppendByte(out, byte, charset);
    out += "\x1b[0m";
  }
  return out;
}

}  // namespace talwick
