#include "console/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/fake_terminal.h"
#include "console/kept_screens_test_support.h"
#include "console/palette.h"
#include "console/screen.h"
#include "console/terminal_capabilities.h"

namespace talwick {
namespace {

Screen Cleared(Colour colour = kLightGrey) {
  Screen screen;
  screen.Clear(colour);
  return screen;
}

void Put(Screen& screen, int row, int col, std::uint8_t ch, Colour colour) {
  screen.at(row, col) = Cell{ch, colour};
}

bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

// A screen with every byte, every colour and blink in every row and column, the
// bottom row and the last column included.
Screen Busy(unsigned seed, bool skip_obeyed_bytes = false) {
  std::mt19937 random(seed);
  Screen screen = Cleared();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      std::uint8_t ch = static_cast<std::uint8_t>(random() % 256);
      if (skip_obeyed_bytes && ch < 32) ch = static_cast<std::uint8_t>(ch + 0xB0);
      Colour colour{static_cast<std::uint8_t>(random() % 16), random() % 4 == 0,
                    static_cast<std::uint8_t>(random() % 8)};
      if (random() % 3 == 0) {
        ch = ' ';  // runs of blanks in many colours
      }
      Put(screen, row, col, ch, colour);
    }
  }
  screen.MoveTo(12, 40);
  return screen;
}

// Writes `count` random cells over `screen`.
void Scribble(Screen& screen, unsigned seed, int count) {
  std::mt19937 random(seed);
  for (int i = 0; i < count; ++i) {
    int row = 1 + static_cast<int>(random() % kScreenRows);
    int col = 1 + static_cast<int>(random() % kScreenCols);
    Colour colour{static_cast<std::uint8_t>(random() % 16), random() % 5 == 0,
                  static_cast<std::uint8_t>(random() % 8)};
    Put(screen, row, col, static_cast<std::uint8_t>(0x20 + random() % 0xE0), colour);
  }
}

// A panel like the program's screens: a shade band, a box of double lines on blue with
// a black window inside and some bright text.
Screen Panel() {
  Screen screen = Cleared();
  const std::uint8_t band[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDB, 0xB2, 0xB1, 0xB0};
  for (int row = 1; row <= 22; ++row) {
    for (int k = 0; k < 8; ++k) {
      int col = k + 4 - row;
      if (col >= 1) Put(screen, row, col, band[k], Colour{8, false, 0});
    }
  }
  for (int col = 10; col <= 72; ++col) {
    Put(screen, 4, col, col == 10 || col == 72 ? 0xDB : 0xDF, kLightGrey);
    Put(screen, 20, col, col == 10 || col == 72 ? 0xDB : 0xDC, Colour{7, false, 1});
  }
  for (int row = 5; row <= 19; ++row) {
    Put(screen, row, 10, 0xDB, kLightGrey);
    Put(screen, row, 72, 0xDB, kLightGrey);
    for (int col = 14; col <= 71; ++col) Put(screen, row, col, ' ', Colour{7, false, 1});
    bool line = row == 5 || row == 7 || row == 19;
    Put(screen, row, 12, line ? 0xCD : 0xBA, Colour{1, false, 0});
    for (int col = 13; col <= 69 && line; ++col) Put(screen, row, col, 0xCD, Colour{9, false, 1});
    Put(screen, row, 70, line ? 0xBB : 0xBA, Colour{9, false, 1});
  }
  for (int row = 8; row <= 15; ++row) {
    for (int col = 20; col <= 65; ++col) Put(screen, row, col, ' ', kLightGrey);
  }
  const std::string items[] = {"{A}dd a Node", "{D}rop a Node", "{M}ake a New ROUTE.FD File",
                               "{Q}uit", "Credits go here, bright on blue"};
  const int rows[] = {10, 10, 12, 14, 16};
  const int cols[] = {24, 47, 29, 38, 25};
  for (int i = 0; i < 5; ++i) {
    for (size_t k = 0; k < items[i].size(); ++k) {
      Colour colour{static_cast<std::uint8_t>(k == 1 ? 14 : 15), false,
                    static_cast<std::uint8_t>(i == 4 ? 1 : 0)};
      Put(screen, rows[i], cols[i] + static_cast<int>(k), static_cast<std::uint8_t>(items[i][k]),
          colour);
    }
  }
  screen.MoveTo(14, 45);
  return screen;
}

// What a real terminal shows after the renderer's output: libvterm, told of any line
// that scrolls off the top. libvterm erases in the background set; without
// `erases_in_colour` every erase takes the terminal's own background instead, as on a
// terminal without back colour erase.
class VtermView {
 public:
  VtermView(int rows, int cols, bool erases_in_colour = true)
      : vt_(vterm_new(rows, cols), vterm_free), rows_(rows), erases_in_colour_(erases_in_colour) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    callbacks_.sb_pushline = [](int, const VTermScreenCell*, void* user) {
      ++static_cast<VtermView*>(user)->scrolled_;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  // A tty whose output processing sends a line feed as CR LF stands in front of it.
  void set_line_feed_returns(bool returns) { line_feed_returns_ = returns; }
  void Feed(const std::string& sent) {
    std::string bytes;
    for (char c : sent) {
      // A line feed moves as an index does, outside newline mode.
      bytes += c == '\n' && line_feed_returns_ ? std::string(
                                                     "\r\x1b"
                                                     "D")
                                               : std::string(1, c);
    }
    size_t from = 0;
    for (size_t i = 0; i + 1 < bytes.size() && !erases_in_colour_; ++i) {
      if (bytes[i] == '\x1b' && (bytes[i + 1] == 'D' || bytes[i + 1] == 'M')) {
        // An index or reverse index that scrolls fills the row put in.
        Write(bytes.substr(from, i - from));
        WithOwnBackground(bytes.substr(i, 2));
        from = i + 2;
        ++i;
        continue;
      }
      if (bytes[i] != '\x1b' || bytes[i + 1] != '[') continue;
      size_t end = i + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
      if (end == bytes.size()) break;
      // Erase display, line, characters; insert and delete line.
      if (std::string_view("JKXLM").find(bytes[end]) != std::string_view::npos) {
        Write(bytes.substr(from, i - from));
        WithOwnBackground(bytes.substr(i, end + 1 - i));
        from = end + 1;
      }
      i = end;
    }
    Write(bytes.substr(from));
  }
  int scrolled() const { return scrolled_; }
  VTermPos Cursor() {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    return pos;
  }

  // Every shown cell against the screen: the character, and for anything but a blank
  // the foreground and blink; the background always.
  void ExpectShows(const Screen& screen) {
    int mismatches = 0;
    for (int row = 1; row <= std::min(rows_, screen.rows()) && mismatches < 5; ++row) {
      for (int col = 1; col <= screen.cols() && mismatches < 5; ++col) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
        const Cell& want = screen.at(row, col);
        char32_t shown = cell.chars[0] == 0 ? U' ' : cell.chars[0];
        // Reverse video shows the colours the other way round.
        int fg = Foreground(cell), bg = Background(cell);
        if (cell.attrs.reverse) std::swap(fg, bg);
        bool ok =
            shown == (IsBlank(want.ch) ? U' ' : Cp437ToUnicode(want.ch)) && bg == want.colour.bg;
        if (!IsBlank(want.ch)) {
          ok = ok && fg == want.colour.fg && cell.attrs.blink == want.colour.blink &&
               !cell.attrs.bold;
        }
        if (!ok) {
          ++mismatches;
          ADD_FAILURE() << "cell " << row << "," << col << ": shows U+" << std::hex
                        << static_cast<unsigned>(shown) << std::dec << " fg " << fg << " bg " << bg
                        << " blink " << cell.attrs.blink << ", wanted byte " << int{want.ch}
                        << " fg " << int{want.colour.fg} << " bg " << int{want.colour.bg}
                        << " blink " << want.colour.blink;
        }
      }
    }
  }

 private:
  // PC palette numbers of the ANSI colour indices.
  static int Pc(int ansi) {
    constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kPcOfAnsi[ansi & 7] + (ansi & 8);
  }
  static int Foreground(const VTermScreenCell& cell) {
    return VTERM_COLOR_IS_INDEXED(&cell.fg) ? Pc(cell.fg.indexed.idx) : -1;
  }
  static int Background(const VTermScreenCell& cell) {
    return VTERM_COLOR_IS_INDEXED(&cell.bg) ? Pc(cell.bg.indexed.idx) : -1;
  }

  void Write(const std::string& bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }
  // `bytes` with the terminal's own background set, the pen's again after them.
  void WithOwnBackground(const std::string& bytes) {
    VTermValue pen;
    vterm_state_get_penattr(vterm_obtain_state(vt_.get()), VTERM_ATTR_BACKGROUND, &pen);
    Write("\x1b[49m" + bytes);
    if (VTERM_COLOR_IS_INDEXED(&pen.color)) {
      Write("\x1b[4" + std::to_string(pen.color.indexed.idx & 7) + "m");
    }
  }

  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  int rows_;
  bool erases_in_colour_;
  bool line_feed_returns_ = false;
  int scrolled_ = 0;
};

// A PC-ANSI terminal as ANSI.SYS is: it knows CUP, cursor forward, erase display, erase
// to the end of the line and SGR 0, 1, 5, 30-37 and 40-47, wraps at once after column 80
// and scrolls from the bottom row. Anything else in the output is a failure, and so is a
// character written where the cursor is not known (an erase of the display leaves it in
// a place that differs between terminals).
class PcAnsiView {
 public:
  // Without `erases_in_colour` an erase leaves the terminal's own background (8 here,
  // which no cell of a screen has).
  PcAnsiView(int rows, int cols, bool erases_in_colour = true)
      : rows_(rows), cols_(cols), cells_(rows * cols), erases_in_colour_(erases_in_colour) {}
  // Also cursor back, insert character and autowrap off and on, as a PC-ANSI terminal
  // whose entry has them (a PC character set in xterm, through luit).
  void KnowMore() { knows_more_ = true; }

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      auto byte = static_cast<std::uint8_t>(bytes[i]);
      if (byte == 0x1B) {
        ASSERT_EQ(bytes[i + 1], '[');
        size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
        ASSERT_LT(end, bytes.size()) << "unfinished sequence at " << i;
        Sequence(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end;
      } else {
        ASSERT_GE(byte, 32) << "control byte " << int{byte} << " at " << i;
        Write(byte);
      }
    }
  }
  bool scrolled() const { return scrolled_; }

  void ExpectShows(const Screen& screen, bool skip_bottom_right) {
    int mismatches = 0;
    for (int row = 1; row <= std::min(rows_, kScreenRows); ++row) {
      for (int col = 1; col <= kScreenCols && mismatches < 5; ++col) {
        if (skip_bottom_right && row == rows_ && col == cols_) continue;
        const Cell& got = cells_[(row - 1) * cols_ + (col - 1)];
        const Cell& want = screen.at(row, col);
        bool ok =
            IsBlank(want.ch) ? IsBlank(got.ch) && got.colour.bg == want.colour.bg : got == want;
        if (!ok) {
          ++mismatches;
          ADD_FAILURE() << "cell " << row << "," << col << ": byte " << int{got.ch} << " fg "
                        << int{got.colour.fg} << " bg " << int{got.colour.bg} << ", wanted "
                        << int{want.ch} << " fg " << int{want.colour.fg} << " bg "
                        << int{want.colour.bg};
        }
      }
    }
  }

 private:
  void Sequence(const std::string& params, char final) {
    if (knows_more_ && (params == "?7" && (final == 'l' || final == 'h'))) {
      wraps_ = final == 'h';
      return;
    }
    std::vector<int> numbers;
    size_t start = 0;
    while (start <= params.size()) {
      size_t end = params.find(';', start);
      if (end == std::string::npos) end = params.size();
      std::string part = params.substr(start, end - start);
      ASSERT_EQ(part.find_first_not_of("0123456789"), std::string::npos) << params;
      numbers.push_back(part.empty() ? -1 : std::stoi(part));
      start = end + 1;
    }
    if (final == 'H') {
      ASSERT_LE(numbers.size(), 2u);
      row_ = numbers[0] < 1 ? 1 : numbers[0];
      col_ = numbers.size() < 2 || numbers[1] < 1 ? 1 : numbers[1];
    } else if (final == 'J') {
      ASSERT_EQ(params, "2");
      for (Cell& cell : cells_) cell = Erased();
      row_ = col_ = 0;
    } else if (final == 'K') {
      ASSERT_EQ(params, "");
      ASSERT_GT(row_, 0) << "erase with the cursor unknown";
      for (int col = col_; col <= cols_; ++col) cells_[(row_ - 1) * cols_ + (col - 1)] = Erased();
    } else if (final == 'C') {
      ASSERT_LE(numbers.size(), 1u);
      ASSERT_GT(row_, 0) << "move with the cursor unknown";
      col_ = std::min(cols_, col_ + std::max(numbers[0], 1));
    } else if (knows_more_ && final == 'D') {
      ASSERT_GT(row_, 0) << "move with the cursor unknown";
      col_ = std::max(1, std::min(col_, cols_) - std::max(numbers[0], 1));
    } else if (knows_more_ && final == '@') {
      ASSERT_GT(row_, 0) << "insert with the cursor unknown";
      Cell* row = &cells_[(row_ - 1) * cols_];
      for (int n = 0; n < std::max(numbers[0], 1); ++n) {
        std::copy_backward(row + col_ - 1, row + cols_ - 1, row + cols_);
        row[col_ - 1] = Erased();
      }
    } else if (final == 'm') {
      for (int n : numbers) {
        if (n == 0 || n == -1) {
          pen_ = Colour{};
          bold_ = false;
        } else if (n == 1) {
          bold_ = true;
        } else if (n == 5) {
          pen_.blink = true;
        } else if (n >= 30 && n <= 37) {
          pen_.fg = static_cast<std::uint8_t>(Pc(n - 30));
        } else if (n >= 40 && n <= 47) {
          pen_.bg = static_cast<std::uint8_t>(Pc(n - 40));
        } else {
          FAIL() << "SGR " << n << " is not PC-ANSI";
        }
      }
    } else {
      FAIL() << "ESC [ " << params << final << " is not PC-ANSI";
    }
  }
  void Write(std::uint8_t byte) {
    ASSERT_GT(row_, 0) << "character written with the cursor unknown";
    Colour colour = pen_;
    if (bold_) colour.fg = static_cast<std::uint8_t>(colour.fg | 8);
    if (col_ <= cols_) cells_[(row_ - 1) * cols_ + (col_ - 1)] = Cell{byte, colour};
    if (!wraps_ && col_ == cols_) return;  // autowrap off: the cursor stays at the margin
    if (++col_ > cols_) {
      col_ = 1;
      if (++row_ > rows_) {
        scrolled_ = true;
        row_ = rows_;
      }
    }
  }
  static int Pc(int ansi) {
    constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kPcOfAnsi[ansi];
  }
  Cell Erased() const {
    return Cell{' ', Colour{7, false, static_cast<std::uint8_t>(erases_in_colour_ ? pen_.bg : 8)}};
  }

  int rows_;
  int cols_;
  std::vector<Cell> cells_;
  bool erases_in_colour_;
  int row_ = 0;
  int col_ = 0;
  Colour pen_;
  bool bold_ = false;
  bool knows_more_ = false;
  bool wraps_ = true;
  bool scrolled_ = false;
};

struct Rig {
  explicit Rig(Charset charset = Charset::kUtf8, TerminalSize size = {25, 80},
               Renderer::Method method = Renderer::Method::kCheapest)
      : renderer(terminal, charset, method) {
    terminal.set_size(size);
    // A PC-ANSI terminal is ANSI.SYS unless a test says otherwise.
    if (charset == Charset::kCp437) terminal.set_capabilities(PcAnsiCapabilities());
  }
  // What one Present sent.
  std::string Present(const Screen& screen) {
    terminal.output().clear();
    renderer.Present(screen);
    return terminal.output();
  }
  FakeTerminal terminal;
  Renderer renderer;
};

TEST(RendererTest, FirstPresentErasesAndSendsOnlyWhatIsNotBlank) {
  Rig rig;
  Screen screen = Cleared();
  Put(screen, 1, 1, 'A', kLightGrey);
  Put(screen, 3, 10, 0xB0, Colour{14, false, 1});  // yellow on blue, light shade
  Put(screen, 3, 11, 'x', Colour{4, true, 1});     // red, blinking
  Put(screen, 4, 5, ' ', Colour{7, false, 3});     // a blank on cyan is not blank on black
  screen.MoveTo(5, 5);
  EXPECT_EQ(rig.Present(screen),
            "\x1b[0;40m\x1b[2J"
            "\x1b[H\x1b[37mA"
            "\x1b[3;10H\x1b[93;44m\u2591"
            "\x1b[5;31mx"
            "\x1b[4;5H\x1b[46m "
            "\x1b[5;5H");
}

// The bytes come from the two frames and the terminal's profile alone, as the renderer
// that writes them to a terminal sends them.
TEST(RendererTest, TheBytesAreAFunctionOfTheFramesAndTheProfile) {
  DisplayProfile profile;
  profile.caps = CapabilitiesOf("screen");
  FrameUpdate first = NextFrame(ShownFrame{}, Panel(), profile);
  EXPECT_EQ(NextFrame(ShownFrame{}, Panel(), profile).bytes, first.bytes);
  Screen next = Panel();
  Put(next, 5, 5, 'Q', kWhite);
  FrameUpdate second = NextFrame(first.shown, next, profile);
  Rig rig;
  rig.terminal.set_capabilities(profile.caps);
  EXPECT_EQ(rig.Present(Panel()), first.bytes);
  EXPECT_EQ(rig.Present(next), second.bytes);
  EXPECT_EQ(NextFrame(second.shown, next, profile).bytes, "");
}

TEST(RendererTest, UnchangedScreenSendsNothingAndAMovedCursorOnlyAMove) {
  Rig rig;
  Screen screen = Panel();
  rig.Present(screen);
  EXPECT_EQ(rig.Present(screen), "");
  EXPECT_EQ(rig.Present(Panel()), "");  // drawn again from scratch, the same cells
  screen.MoveTo(25, 1);
  EXPECT_EQ(rig.Present(screen), "\x1b[25H");
}

TEST(RendererTest, ChangedCellsCostFewBytes) {
  Rig rig;
  Screen screen = Panel();
  rig.Present(screen);

  // A character typed at the cursor: its colours, then the character alone.
  screen.Put('Y', Colour{15, false, 0});
  EXPECT_EQ(rig.Present(screen), "\x1b[97;40mY");
  screen.Put('E', Colour{15, false, 0});
  EXPECT_EQ(rig.Present(screen), "E");

  // Two cells apart on one row: the unchanged blank between is rewritten, no move.
  Put(screen, 14, 48, 'S', Colour{15, false, 0});
  EXPECT_EQ(rig.Present(screen), " S\x1b[14;47H");

  // One cell elsewhere, the cursor left behind it: a move and the character.
  Put(screen, 10, 30, 'Z', Colour{15, false, 0});
  screen.MoveTo(10, 31);
  std::string one = rig.Present(screen);
  EXPECT_EQ(one, "\x1b[10;30HZ");
  EXPECT_LE(one.size(), 16u);
}

TEST(RendererTest, MenuSizedScreenStaysWithinTheByteBudget) {
  Rig rig;
  std::string first = rig.Present(Panel());
  EXPECT_LE(first.size(), 6000u);
  EXPECT_LE(rig.Present(Panel()).size(), 200u);
}

TEST(RendererTest, SizeChangeRedrawAndRequestRedrawSendEverythingAgain) {
  Rig rig;
  Screen screen = Panel();
  rig.Present(screen);
  rig.terminal.set_size({30, 100});
  std::string resized = rig.Present(screen);
  EXPECT_EQ(resized.rfind("\x1b[0;40m\x1b[2J", 0), 0u) << "starts with an erase";
  VtermView wide(30, 100);
  wide.Feed(resized);
  wide.ExpectShows(screen);

  rig.renderer.Invalidate();
  EXPECT_EQ(rig.Present(screen), resized);
  rig.terminal.Reclaim();  // an outside program had the terminal
  EXPECT_EQ(rig.Present(screen), resized);
}

TEST(RendererTest, SmallTerminalIsAskedToGrowAndTheScreenComesBack) {
  Rig rig;
  Screen screen = Panel();
  rig.Present(screen);
  for (TerminalSize small : {TerminalSize{23, 80}, TerminalSize{40, 79}, TerminalSize{10, 30}}) {
    rig.terminal.set_size(small);
    std::string request = rig.Present(screen);
    VtermView view(small.rows, small.cols);
    view.Feed(request);
    EXPECT_EQ(view.scrolled(), 0);
    EXPECT_NE(request.find("Please enlarge"), std::string::npos) << request;
    EXPECT_EQ(request.find("Node"), std::string::npos) << "nothing of the screen";
    EXPECT_EQ(rig.Present(screen), "") << "asked once";
  }
  rig.terminal.set_size({24, 80});
  VtermView view(24, 80);
  view.Feed(rig.Present(screen));
  view.ExpectShows(screen);
}

// A pager fills the terminal with a screen of the terminal's own size, and follows it
// when the terminal is resized.
TEST(RendererTest, ScreenOfAnySizeFollowsTheTerminal) {
  struct Case {
    TerminalSize size;
  };
  const Case cases[] = {{{40, 132}}, {{10, 30}}, {{24, 80}}, {{1, 1}}};
  Rig rig(Charset::kUtf8, {25, 80});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size.rows * 1000 + c.size.cols);
    rig.terminal.set_size(c.size);
    Screen screen(c.size.rows, c.size.cols);
    for (int row = 1; row <= screen.rows(); ++row) {
      Put(screen, row, 1, 'a', kLightGrey);
      Put(screen, row, screen.cols(), 'z', Colour{14, false, 1});
    }
    screen.MoveTo(screen.rows(), 1);
    VtermView view(c.size.rows, c.size.cols);
    view.Feed(rig.Present(screen));
    view.ExpectShows(screen);
    EXPECT_EQ(view.scrolled(), 0);
    EXPECT_EQ(rig.Present(screen), "");
    Put(screen, 1, 1, 'b', kLightGrey);
    std::string change = rig.Present(screen);
    EXPECT_LE(change.size(), 20u) << "one cell changed: a move, its colours, a move back";
    view.Feed(change);
    view.ExpectShows(screen);
  }
  // A screen of another size than the one before is sent whole.
  rig.terminal.set_size({10, 30});
  Screen before(10, 30);
  rig.Present(before);
  Screen other(9, 30);
  other.Clear(Colour{7, false, 4});
  std::string sent = rig.Present(other);
  EXPECT_EQ(sent.rfind("\x1b[0;40m\x1b[2J", 0), 0u) << sent;
  VtermView view(10, 30);
  view.Feed(sent);
  view.ExpectShows(other);
}

TEST(RendererTest, RequestToEnlargeNamesTheScreensSize) {
  Rig rig(Charset::kUtf8, {20, 100});
  Screen screen(30, 90);
  EXPECT_NE(rig.Present(screen).find("Please enlarge the terminal to at least 90x29"),
            std::string::npos);
  rig.terminal.set_size({29, 90});
  EXPECT_EQ(rig.Present(screen), "\x1b[0;40m\x1b[2J\x1b[H") << "all but the last row fit";
}

TEST(RendererTest, Utf8OutputReadBackShowsTheScreenWithoutScrolling) {
  for (TerminalSize size : {TerminalSize{25, 80}, TerminalSize{24, 80}}) {
    SCOPED_TRACE(size.rows);
    Rig rig(Charset::kUtf8, size);
    VtermView view(size.rows, size.cols);
    Screen screen = Busy(7);
    view.Feed(rig.Present(screen));
    view.ExpectShows(screen);
    for (unsigned step = 1; step <= 5; ++step) {
      Scribble(screen, step, 40 * static_cast<int>(step));
      screen.MoveTo(25, 80);
      view.Feed(rig.Present(screen));
      view.ExpectShows(screen);
      VTermPos cursor = view.Cursor();
      EXPECT_EQ(cursor.row, size.rows - 1);
      EXPECT_EQ(cursor.col, 79);
    }
    Screen other = Busy(99);
    view.Feed(rig.Present(other));
    view.ExpectShows(other);
    EXPECT_EQ(view.scrolled(), 0);
  }
}

TEST(RendererTest, Cp437OutputDecodesByteForByteIntoTheSameCells) {
  for (TerminalSize size : {TerminalSize{25, 80}, TerminalSize{24, 80}, TerminalSize{26, 81}}) {
    SCOPED_TRACE(size.rows);
    Rig rig(Charset::kCp437, size);
    PcAnsiView view(size.rows, size.cols);
    Screen screen = Busy(3, /*skip_obeyed_bytes=*/true);
    bool exact_fit = size.cols == 80 && size.rows <= 25;
    view.Feed(rig.Present(screen));
    view.ExpectShows(screen, exact_fit);
    for (unsigned step = 1; step <= 5; ++step) {
      Scribble(screen, step + 10, 60);
      view.Feed(rig.Present(screen));
      view.ExpectShows(screen, exact_fit);
    }
    EXPECT_FALSE(view.scrolled());
  }
}

// Each of the program's pictures, drawn as the dialogs draw it, on both kinds of terminal.
TEST(RendererTest, ThePicturesShowTheSameOnBothKindsOfTerminal) {
  for (int picture : {1, 3, 4, 5}) {
    Screen screen = KeptPicture(picture);
    for (int rows : {25, 24}) {
      SCOPED_TRACE(rows);
      Rig utf8(Charset::kUtf8, {rows, 80});
      std::string sent = utf8.Present(screen);
      EXPECT_GT(sent.size(), 1000u) << "the picture shows something";
      EXPECT_LE(sent.size(), 6000u);
      VtermView shown(rows, 80);
      shown.Feed(sent);
      shown.ExpectShows(screen);
      EXPECT_EQ(shown.scrolled(), 0);

      Rig cp437(Charset::kCp437, {rows, 80});
      PcAnsiView decoded(rows, 80);
      decoded.Feed(cp437.Present(screen));
      decoded.ExpectShows(screen, /*skip_bottom_right=*/false);
      EXPECT_FALSE(decoded.scrolled());
    }
  }
}

void Write(Screen& screen, int row, int col, std::string_view text, Colour colour = kLightGrey) {
  for (size_t i = 0; i < text.size(); ++i) {
    Put(screen, row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), colour);
  }
}

Screen WithText(int row, int col, std::string_view text, int cursor_row, int cursor_col,
                Colour colour = kLightGrey) {
  Screen screen = Cleared();
  Write(screen, row, col, text, colour);
  screen.MoveTo(cursor_row, cursor_col);
  return screen;
}

// Any picture with the cursor left where a dialog leaves it.
Screen PictureScreen(int picture) {
  Screen screen = KeptPicture(picture);
  screen.MoveTo(13, 26);
  return screen;
}

// A message screen: a cleared screen with a line in row 6 and one in row 21.
Screen MessageScreen() {
  Screen screen = WithText(6, 20, "Node already exist...", 22, 1, Colour{4, false, 0});
  Write(screen, 21, 23, "Hit Space Bar to Continue....", Colour{2, false, 0});
  return screen;
}

// What the renderer sends to go from one screen to the next, on both kinds of terminal:
// the cheapest way where it is short enough to know by heart, and never more than the
// changed cells alone, nor more than the new screen drawn from scratch.
TEST(RendererTest, TransitionsCostTheCheapestBytes) {
  struct Case {
    const char* name;
    Screen before;
    Screen after;
    const char* utf8;  // the bytes sent, or null where only the bounds are checked
    const char* cp437;
    size_t at_most;
  };
  std::string x20(20, 'x');
  Screen dotted = WithText(5, 1, "A" + x20 + "B", 5, 2);
  Screen hollow = WithText(5, 1, "A" + std::string(20, ' ') + "B", 5, 2);
  const Case cases[] = {
      {"unchanged", Panel(), Panel(), "", "", 0},
      {"the rest of a line blanked", WithText(5, 1, "Hello world", 5, 12),
       WithText(5, 1, "He", 5, 3), "\x1b[5;3H\x1b[K", "\x1b[5;3H\x1b[K", 16},
      {"a few cells blanked are sent as blanks", WithText(5, 1, "Hello", 5, 6),
       WithText(5, 1, "Hel", 5, 6), "\x1b[5;4H  ", "\x1b[5;4H  ", 16},
      // ECH on UTF-8 terminals; ANSI.SYS knows none, so the line is erased and its end
      // written again.
      {"a run in the middle blanked", dotted, hollow, "\x1b[20X", "\x1b[K\x1b[20CB\x1b[5;2H", 40},
      {"blanks on a colour are sent, never erased", WithText(5, 1, "xxxxxxxxxx", 5, 11),
       WithText(5, 1, "          ", 5, 11, Colour{7, false, 1}), "\x1b[5H\x1b[44m          ",
       "\x1b[5H\x1b[44m          ", 30},
      {"a cleared screen with one line", Panel(), WithText(15, 25, "Done!.....", 16, 1, kWhite),
       "\x1b[0;40m\x1b[2J\x1b[15;25H\x1b[97mDone!.....\x1b[16H",
       "\x1b[0;40m\x1b[2J\x1b[15;25H\x1b[1;37mDone!.....\x1b[16H", 120},
      {"a message after a picture", PictureScreen(3), MessageScreen(), nullptr, nullptr, 200},
      {"a picture after a message", MessageScreen(), PictureScreen(5), nullptr, nullptr, 6000},
      {"one picture after another", PictureScreen(3), PictureScreen(5), nullptr, nullptr, 6000},
      {"the menu after a picture", PictureScreen(5), Panel(), nullptr, nullptr, 6000},
  };
  for (const Case& c : cases) {
    for (Charset charset : {Charset::kUtf8, Charset::kCp437}) {
      SCOPED_TRACE(std::string(c.name) + (charset == Charset::kUtf8 ? ", UTF-8" : ", CP437"));
      Rig cheapest(charset);
      Rig cells_only(charset, {25, 80}, Renderer::Method::kCellsOnly);
      Rig fresh(charset);
      std::string first = cheapest.Present(c.before);
      EXPECT_EQ(cells_only.Present(c.before), first) << "both draw the first screen alike";
      std::string sent = cheapest.Present(c.after);
      const char* expected = charset == Charset::kUtf8 ? c.utf8 : c.cp437;
      if (expected != nullptr) {
        EXPECT_EQ(sent, expected);
      }
      EXPECT_LE(sent.size(), c.at_most);
      EXPECT_LE(sent.size(), cells_only.Present(c.after).size());
      EXPECT_LE(sent.size(), fresh.Present(c.after).size());
      if (charset == Charset::kUtf8) {
        VtermView view(25, 80);
        view.Feed(first + sent);
        view.ExpectShows(c.after);
      } else {
        PcAnsiView view(25, 80);
        view.Feed(first + sent);
        view.ExpectShows(c.after, /*skip_bottom_right=*/true);
      }
    }
  }
}

// A pager's screen: lines numbered from `first` on rows `top` to `bottom`, a fixed row
// above them, and a status line in black on grey at the bottom unless they reach it.
Screen Pager(int first, int top = 2, int bottom = 24) {
  Screen screen = Cleared();
  Write(screen, 1, 1, "a header that stays", kWhite);
  for (int row = top; row <= bottom; ++row) {
    int line = first + row - top;
    Write(screen, row, 1, "Send-to 1:" + std::to_string(100 + line) + "/" + std::to_string(line),
          kLightGrey);
  }
  if (bottom < 25) {
    Write(screen, 25, 1, "ROUTE.FD  lines " + std::to_string(first) + std::string(60, ' '),
          Colour{0, false, 7});
  }
  screen.MoveTo(25, 30);
  return screen;
}

// Rows moved together go by delete and insert line on UTF-8 terminals, fewer bytes than
// any other way; ANSI.SYS knows neither, so a PC-ANSI terminal gets the other ways.
TEST(RendererTest, RowsMovedTogetherAreScrolledWhereThatIsCheaper) {
  struct Case {
    const char* name;
    Screen before;
    Screen after;
    size_t at_most;  // on a UTF-8 terminal
  };
  const Case cases[] = {
      {"one line up", Pager(1), Pager(2), 64},
      {"three lines up", Pager(1), Pager(4), 140},
      {"one line down", Pager(5), Pager(4), 64},
      {"two lines down", Pager(5), Pager(3), 100},
      {"a few rows in the middle", Pager(1, 5, 15), Pager(2, 5, 15), 70},
      // The blank rows below match at any distance; the rows with text are what moved.
      {"a few rows over many blank ones", Pager(1, 5, 10), Pager(2, 5, 10), 70},
      {"the rows down to the bottom one", Pager(1, 2, 25), Pager(2, 2, 25), 48},
      {"a page on: nothing to move", Pager(1), Pager(24), 2000},
  };
  for (const Case& c : cases) {
    for (Charset charset : {Charset::kUtf8, Charset::kCp437}) {
      for (TerminalSize size : {TerminalSize{25, 80}, TerminalSize{30, 80}}) {
        SCOPED_TRACE(std::string(c.name) + (charset == Charset::kUtf8 ? ", UTF-8" : ", CP437") +
                     ", " + std::to_string(size.rows) + " rows");
        Rig cheapest(charset, size);
        Rig cells_only(charset, size, Renderer::Method::kCellsOnly);
        Rig fresh(charset, size);
        std::string first = cheapest.Present(c.before);
        cells_only.Present(c.before);
        std::string sent = cheapest.Present(c.after);
        EXPECT_LE(sent.size(), cells_only.Present(c.after).size());
        EXPECT_LE(sent.size(), fresh.Present(c.after).size());
        if (charset == Charset::kUtf8) {
          EXPECT_LE(sent.size(), c.at_most) << ::testing::PrintToString(sent);
          VtermView view(size.rows, 80);
          view.Feed(first + sent);
          view.ExpectShows(c.after);
        } else {
          PcAnsiView view(size.rows, 80);
          view.Feed(first + sent);
          view.ExpectShows(c.after, /*skip_bottom_right=*/size.rows == 25);
        }
      }
    }
  }
}

// A pager's lines on every row but the last, which is its status line.
Screen PagerWithStatus(int first) {
  Screen screen = Cleared();
  for (int row = 1; row <= 24; ++row) {
    int line = first + row - 1;
    Write(screen, row, 1, "Send-to 1:" + std::to_string(100 + line) + "/" + std::to_string(line));
  }
  Write(screen, 25, 1, "ROUTE.FD  lines " + std::to_string(first) + std::string(60, ' '),
        Colour{0, false, 7});
  screen.MoveTo(25, 26);  // after the status text
  return screen;
}

// With the rows above the last kept in a scroll region of their own, the pager's lines move
// by an index or a reverse index and the status line stays: no line is deleted or inserted
// around it. The region is set with the first screen, kept, set again whenever the terminal
// is drawn anew, and never on a PC-ANSI terminal.
TEST(RendererTest, RowsAboveTheLastScrollInARegionOfTheirOwn) {
  struct Case {
    const char* name;
    int from;
    int to;
    size_t at_most;
  };
  const Case cases[] = {
      {"one line down", 1, 2, 48},
      {"one line up", 5, 4, 48},
      {"three lines down", 1, 4, 100},
      {"two lines up", 5, 3, 80},
  };
  for (const Case& c : cases) {
    for (bool erases_in_colour : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (erases_in_colour ? "" : ", no back colour erase"));
      Rig rig;
      rig.terminal.set_erases_in_colour(erases_in_colour);
      rig.renderer.ScrollAboveLastRow(true);
      VtermView view(25, 80, erases_in_colour);
      std::string first = rig.Present(PagerWithStatus(c.from));
      EXPECT_EQ(first.rfind("\x1b[1;24r", 0), 0u) << "set with the first screen";
      EXPECT_TRUE(rig.terminal.region_set());
      view.Feed(first);
      std::string sent = rig.Present(PagerWithStatus(c.to));
      view.Feed(sent);
      view.ExpectShows(PagerWithStatus(c.to));
      EXPECT_EQ(view.Cursor().row, 24);
      EXPECT_EQ(view.Cursor().col, 25);
      EXPECT_EQ(sent.find('r'), std::string::npos) << "kept: " << ::testing::PrintToString(sent);
      EXPECT_EQ(sent.find("\x1b[M"), std::string::npos) << ::testing::PrintToString(sent);
      EXPECT_EQ(sent.find("\x1b[L"), std::string::npos) << ::testing::PrintToString(sent);
      if (erases_in_colour) {
        EXPECT_LE(sent.size(), c.at_most) << ::testing::PrintToString(sent);
      }
      rig.terminal.set_size({25, 80});  // a resize: what the terminal keeps is unknown
      std::string again = rig.Present(PagerWithStatus(c.to));
      EXPECT_EQ(again.rfind("\x1b[1;24r", 0), 0u);
      view.Feed(again);
      view.ExpectShows(PagerWithStatus(c.to));
    }
  }
  // Rows that move within the region, not all of it, still go by deleting and inserting
  // lines: the status line stays all the same.
  {
    Rig rig;
    rig.renderer.ScrollAboveLastRow(true);
    VtermView view(25, 80);
    Screen before = Pager(1, 5, 24), after = Pager(2, 5, 24);
    view.Feed(rig.Present(before));
    std::string sent = rig.Present(after);
    view.Feed(sent);
    view.ExpectShows(after);
    EXPECT_NE(sent.find("\x1b[M"), std::string::npos) << ::testing::PrintToString(sent);
  }
  // Rows that move down to the last one need the whole screen to scroll again.
  {
    Rig rig;
    rig.renderer.ScrollAboveLastRow(true);
    VtermView view(25, 80);
    Screen before = Pager(1, 2, 25), after = Pager(2, 2, 25);
    view.Feed(rig.Present(before));
    std::string sent = rig.Present(after);
    view.Feed(sent);
    view.ExpectShows(after);
    EXPECT_EQ(sent.rfind("\x1b[r", 0), 0u) << ::testing::PrintToString(sent);
    EXPECT_FALSE(rig.terminal.region_set());
  }
  {
    Rig rig(Charset::kCp437);
    rig.renderer.ScrollAboveLastRow(true);
    std::string sent = rig.Present(PagerWithStatus(1)) + rig.Present(PagerWithStatus(2));
    EXPECT_EQ(sent.find("\x1b[1;24r"), std::string::npos);
    EXPECT_FALSE(rig.terminal.region_set());
  }
}

// Random screens with runs of blanks and cleared rows, each after the one before: what
// the terminal shows is the screen, and the bytes stay within both plain ways.
TEST(RendererTest, ErasingNeverCostsMoreThanEitherPlainWayAndShowsTheScreen) {
  for (Charset charset : {Charset::kUtf8, Charset::kCp437}) {
    SCOPED_TRACE(charset == Charset::kUtf8 ? "UTF-8" : "CP437");
    Screen screen = Busy(11, /*skip_obeyed_bytes=*/true);
    std::mt19937 random(5);
    for (int step = 0; step < 30; ++step) {
      SCOPED_TRACE(step);
      Screen before = screen;
      if (step % 7 == 3) screen = Cleared();
      for (int run = 0; run < 12; ++run) {
        int row = 1 + static_cast<int>(random() % 25);
        int col = 1 + static_cast<int>(random() % 80);
        int length = 1 + static_cast<int>(random() % 40);
        for (int c = col; c <= std::min(80, col + length); ++c)
          Put(screen, row, c, ' ', kLightGrey);
      }
      Scribble(screen, static_cast<unsigned>(step), 15);
      screen.MoveTo(1 + step % 25, 1 + step);
      Rig cheapest(charset), cells_only(charset, {25, 80}, Renderer::Method::kCellsOnly),
          fresh(charset);
      std::string first = cheapest.Present(before);
      cells_only.Present(before);
      std::string sent = cheapest.Present(screen);
      EXPECT_LE(sent.size(), cells_only.Present(screen).size());
      EXPECT_LE(sent.size(), fresh.Present(screen).size());
      if (charset == Charset::kUtf8) {
        VtermView view(25, 80);
        view.Feed(first + sent);
        view.ExpectShows(screen);
      } else {
        PcAnsiView view(25, 80);
        view.Feed(first + sent);
        view.ExpectShows(screen, /*skip_bottom_right=*/true);
      }
    }
  }
}

// The next of a run of random frames: a few changes of the kinds the program's screens
// make (blanks over text, a cleared screen with a line, rows moved as a pager moves them,
// a picture, text in any colour), the cursor anywhere. With `pager_moves`, every other
// frame has all rows but the last moved up or down a few, and a few cells of the last
// changed, as a pager moves its lines and changes its status line.
Screen NextFrame(const Screen& before, std::mt19937& random, bool pager_moves = false) {
  Screen screen = before;
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  if (pager_moves && pick(2) == 0) {
    int by = (1 + pick(3)) * (pick(2) == 0 ? 1 : -1);
    for (int r = 1; r < kScreenRows; ++r) {
      int from = r + by;
      for (int c = 1; c <= kScreenCols; ++c) {
        screen.at(r, c) =
            from >= 1 && from < kScreenRows ? before.at(from, c) : Cell{' ', kLightGrey};
      }
    }
    int row = by > 0 ? kScreenRows - by : 1;  // a new row with text
    for (int c = 1; c <= 1 + pick(kScreenCols); ++c) {
      Put(screen, row, c, static_cast<std::uint8_t>(0x21 + pick(0x5E)), kLightGrey);
    }
    for (int c = 10 + pick(10), end = c + pick(6); c <= end; ++c) {
      Put(screen, kScreenRows, c, static_cast<std::uint8_t>('0' + pick(10)), Colour{0, false, 7});
    }
    screen.MoveTo(kScreenRows, 1 + pick(kScreenCols));
    return screen;
  }
  auto colour = [&] {
    return Colour{static_cast<std::uint8_t>(pick(16)), pick(6) == 0,
                  static_cast<std::uint8_t>(pick(3) == 0 ? pick(8) : 0)};
  };
  for (int change = 0, changes = 1 + pick(4); change < changes; ++change) {
    int row = 1 + pick(kScreenRows);
    int col = 1 + pick(kScreenCols);
    int length = 1 + pick(pick(2) == 0 ? kScreenCols : 8);
    switch (pick(8)) {
      case 0:  // blanks on black
        for (int c = col; c <= std::min(kScreenCols, col + length - 1); ++c) {
          Put(screen, row, c, ' ', kLightGrey);
        }
        break;
      case 1:  // the end of a line that reaches the last column blanked
        for (int r = 0; r < kScreenRows; ++r) {
          int at = 1 + (row + r) % kScreenRows;
          if (IsBlank(screen.at(at, kScreenCols).ch)) continue;
          for (int c = col; c <= kScreenCols; ++c) Put(screen, at, c, ' ', kLightGrey);
          break;
        }
        break;
      case 2: {  // blanks or text in a colour, often to the end of the line
        Colour in = colour();
        bool blanks = pick(3) == 0;
        if (pick(2) == 0) length = kScreenCols;
        for (int c = col; c <= std::min(kScreenCols, col + length - 1); ++c) {
          Put(screen, row, c, blanks ? ' ' : static_cast<std::uint8_t>(0x21 + pick(0xDE)), in);
        }
        break;
      }
      case 3: {  // rows moved up or down together
        int by = (1 + pick(3)) * (pick(2) == 0 ? 1 : -1);
        int top = 1 + pick(kScreenRows / 2);
        int bottom = std::min(kScreenRows, top + 4 + pick(kScreenRows));
        Screen moved = screen;
        for (int r = top; r <= bottom; ++r) {
          int from = r + by;
          for (int c = 1; c <= kScreenCols; ++c) {
            moved.at(r, c) =
                from >= top && from <= bottom ? screen.at(from, c) : Cell{' ', kLightGrey};
          }
        }
        screen = moved;
        break;
      }
      case 4:  // a cleared screen with a line
        screen = WithText(row, std::min(col, kScreenCols - 9), "Done!.....", 1, 1, colour());
        break;
      case 5: {
        const int pictures[] = {1, 3, 4, 5};
        screen = PictureScreen(pictures[pick(4)]);
        break;
      }
      case 6:
        Scribble(screen, static_cast<unsigned>(random()), 1 + pick(30));
        break;
      default:  // the last column, where an erase to the end of the line ends
        Put(screen, row, kScreenCols, static_cast<std::uint8_t>(0x41 + pick(26)), colour());
        break;
    }
  }
  screen.MoveTo(1 + pick(kScreenRows), 1 + pick(kScreenCols));
  return screen;
}

// Frame after frame through one renderer, on terminals that erase in the background set
// and on ones that erase in their own: after every frame the terminal shows the screen,
// cell by cell, and the frame cost no more than either plain way. A fault in what the
// renderer believes the terminal shows surfaces only frames later, when a cell it takes
// for shown is wanted again.
TEST(RendererTest, RandomFramesInARowShowEveryScreen) {
  struct Kind {
    Charset charset;
    bool region;  // the rows above the last scroll in a region of their own
    TerminalCapabilities caps;
    const char* name;
  };
  // Terminals without ECH (GNU screen), without inserting and deleting lines (vt100), and
  // with nothing but the erases of the display and the line.
  TerminalCapabilities screen, vt100, bare, tty;
  screen.erase_char_count = screen.wrap_off = false;
  vt100.erase_char_count = vt100.insert_char = vt100.insert_delete_lines = false;
  bare = PcAnsiCapabilities();
  bare.waits_at_margin = true;
  TerminalCapabilities no_erase = bare;  // cursor addressing and colours alone
  no_erase.erase_display = no_erase.erase_line = false;
  TerminalCapabilities pc_ansi_insert = PcAnsiCapabilities();
  pc_ansi_insert.insert_char = true;
  tty.index = "\n";  // as xterm's entry has it, sent through a tty that makes it CR LF
  tty.line_feed_returns = true;
  const Kind kinds[] = {{Charset::kUtf8, false, {}, "xterm"},
                        {Charset::kCp437, false, PcAnsiCapabilities(), "ANSI.SYS"},
                        {Charset::kCp437, false, pc_ansi_insert, "PC-ANSI with an insert"},
                        {Charset::kUtf8, true, {}, "xterm"},
                        {Charset::kUtf8, true, screen, "no ECH"},
                        {Charset::kUtf8, true, vt100, "no lines inserted"},
                        {Charset::kUtf8, false, bare, "erases only"},
                        {Charset::kUtf8, true, tty, "index as a line feed"},
                        {Charset::kUtf8, false, no_erase, "no erase"}};
  for (const Kind& kind : kinds) {
    Charset charset = kind.charset;
    for (bool erases_in_colour : {true, false}) {
      for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(std::string(kind.name) + ", " +
                     (charset == Charset::kUtf8 ? "UTF-8" : "CP437") +
                     (kind.region ? ", scroll region" : "") +
                     (erases_in_colour ? ", back colour erase" : ", no back colour erase") +
                     ", seed " + std::to_string(seed));
        std::mt19937 random(seed);
        Rig rig(charset);
        rig.terminal.set_capabilities(kind.caps);
        rig.terminal.set_erases_in_colour(erases_in_colour);
        rig.renderer.ScrollAboveLastRow(kind.region);
        VtermView utf8_view(kScreenRows, kScreenCols, erases_in_colour);
        utf8_view.set_line_feed_returns(kind.caps.line_feed_returns);
        PcAnsiView cp437_view(kScreenRows, kScreenCols, erases_in_colour);
        cp437_view.KnowMore();
        bool bottom_right = kind.caps.insert_char || kind.caps.wrap_off;
        Screen screen = Panel();
        std::vector<Screen> shown;  // a screen comes back, as the menu does after a dialog
        int indexed = 0;            // frames scrolled in the region
        for (int frame = 0; frame < 60 && !::testing::Test::HasFailure(); ++frame) {
          SCOPED_TRACE("frame " + std::to_string(frame));
          if (frame > 0) {
            size_t back = std::min<size_t>(shown.size(), 2);
            screen = random() % 2 == 0 ? shown[shown.size() - 1 - random() % back]
                                       : NextFrame(screen, random, kind.region);
          }
          shown.push_back(screen);
          rig.terminal.output().clear();
          Renderer cells_only = rig.renderer;
          cells_only.SetMethod(Renderer::Method::kCellsOnly);
          cells_only.Present(screen);
          size_t plain = rig.terminal.output().size();
          std::string sent = rig.Present(screen);
          if (!kind.caps.erase_display) {
            EXPECT_FALSE(std::regex_search(sent, std::regex("\x1b\\[[0-9]*[JK]"))) << "no erase";
          }
          if (!kind.caps.erase_char_count) {
            EXPECT_FALSE(std::regex_search(sent, std::regex("\x1b\\[[0-9]*X"))) << "no ECH";
          }
          for (const std::string& step : {kind.caps.index, kind.caps.reverse_index}) {
            indexed += !step.empty() && sent.find(step) != std::string::npos;
          }
          FakeTerminal scratch_terminal;
          scratch_terminal.set_capabilities(kind.caps);
          scratch_terminal.set_erases_in_colour(erases_in_colour);
          Renderer fresh(scratch_terminal, charset);
          fresh.ScrollAboveLastRow(kind.region);
          fresh.Present(screen);
          EXPECT_LE(sent.size(), scratch_terminal.output().size());
          if (frame > 0) {
            EXPECT_LE(sent.size(), plain);
          }
          if (charset == Charset::kUtf8) {
            utf8_view.Feed(sent);
            utf8_view.ExpectShows(screen);
            EXPECT_EQ(utf8_view.Cursor().row, screen.cursor_row() - 1);
            EXPECT_EQ(utf8_view.Cursor().col, screen.cursor_col() - 1);
          } else {
            cp437_view.Feed(sent);
            cp437_view.ExpectShows(screen, /*skip_bottom_right=*/!bottom_right);
            EXPECT_FALSE(cp437_view.scrolled());
          }
        }
        EXPECT_EQ(indexed > 0, kind.region) << "the region's own scrolls were tried";
      }
    }
  }
}

// Where the terminal erases in its own background, no erase is left to show black: the
// blanks are sent, and an erase only comes before them.
TEST(RendererTest, WithoutBackColourEraseBlanksOnBlackAreSent) {
  Rig rig;
  rig.terminal.set_erases_in_colour(false);
  Screen screen = WithText(5, 1, "Hello world", 5, 12);
  std::string first = rig.Present(screen);
  EXPECT_EQ(first.rfind("\x1b[0;40m\x1b[2J", 0), 0u);
  EXPECT_GE(first.size(), 25u * 80u) << "every cell is sent";
  EXPECT_EQ(rig.Present(WithText(5, 1, "He", 5, 3)), "\x1b[5;3H         \x1b[5;3H")
      << "blanks instead of an erase to the end of the line";
  EXPECT_EQ(rig.Present(WithText(5, 1, "He", 5, 3)), "");
}

TEST(RendererTest, Cp437SendsBytesAsTheyAreAndBoldForBright) {
  Rig rig(Charset::kCp437);
  Screen screen = Cleared();
  Put(screen, 2, 1, 0xB0, Colour{8, false, 0});   // dark grey: bold black
  Put(screen, 2, 2, 0xDB, Colour{14, false, 1});  // yellow on blue: bold brown
  Put(screen, 2, 3, 0x82, Colour{6, false, 1});   // brown: bold must go, by a reset
  Put(screen, 2, 4, 0x07, Colour{6, false, 1});   // a bell byte must not ring
  EXPECT_EQ(rig.Present(screen),
            "\x1b[0;40m\x1b[2J"
            "\x1b[2H\x1b[1;30m\xB0"
            "\x1b[33;44m\xDB"
            "\x1b[0;33;44m\x82"
            "\xF9"
            "\x1b[H");
}

// A terminal that wraps as soon as its last column is written gets its bottom right cell
// by an insert of a character, or with autowrap off, where its entry has either; never
// scrolled. ANSI.SYS knows neither: the cell is left alone.
TEST(RendererTest, TheBottomRightCellIsWrittenWhereTheTerminalAllows) {
  struct Case {
    const char* name;
    bool insert_char;
    bool wrap_off;
    const char* sent;  // what writes the cell, null: it is left alone
  };
  const Case cases[] = {
      {"an insert of a character", true, false, "\x1b[D\x1b[@"},
      {"autowrap off", false, true, "\x1b[?7l"},
      {"both: the insert, shorter", true, true, "\x1b[D\x1b[@"},
      {"neither", false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen = Cleared();
    for (int col = 1; col <= 80; ++col)
      Put(screen, 25, col, col == 80 ? 'Z' : ' ', Colour{0, false, 7});
    Put(screen, 25, 79, 'Y', Colour{0, false, 7});
    screen.MoveTo(25, 10);
    Rig rig(Charset::kCp437);
    TerminalCapabilities caps = PcAnsiCapabilities();
    caps.insert_char = c.insert_char;
    caps.wrap_off = c.wrap_off;
    rig.terminal.set_capabilities(caps);
    PcAnsiView view(25, 80);
    view.KnowMore();
    std::string sent = rig.Present(screen);
    view.Feed(sent);
    EXPECT_FALSE(view.scrolled());
    view.ExpectShows(screen, /*skip_bottom_right=*/c.sent == nullptr);
    if (c.sent != nullptr) {
      EXPECT_NE(sent.find(c.sent), std::string::npos) << ::testing::PrintToString(sent);
    } else {
      EXPECT_EQ(sent.find('Z'), std::string::npos);
    }
    EXPECT_EQ(rig.Present(screen), "") << "known to be shown";
  }
}

TEST(RendererTest, Cp437LeavesTheBottomRightCellOfAnExactlyFittingTerminal) {
  Screen screen = Cleared();
  Put(screen, 25, 80, 'X', kLightGrey);
  Put(screen, 24, 80, 'Y', kLightGrey);
  screen.MoveTo(1, 1);
  Rig exact(Charset::kCp437, {25, 80});
  std::string sent = exact.Present(screen);
  EXPECT_EQ(sent.find('X'), std::string::npos) << "writing it would scroll";
  EXPECT_NE(sent.find('Y'), std::string::npos);
  Rig taller(Charset::kCp437, {26, 80});
  EXPECT_NE(taller.Present(screen).find('X'), std::string::npos);
}

}  // namespace
}  // namespace talwick
