#include "console/console.h"

#include <chrono>
#include <vector>

#include "console/line_input.h"

namespace talwick {
namespace {

void Refresh(Console& console) {
  if (console.terminal.TakeRedrawRequest()) console.renderer.Invalidate();
  console.renderer.Present(console.screen);
}

void UseCharset(Console& console, Charset charset) {
  console.renderer.SetCharset(charset);
  console.decoder.SetCharset(charset);
  console.terminal.SetCharset(charset);
}

// The terminal's answer to the start-up question, when it comes after the first screen:
// it still decides, and the screen is sent again in the character set it tells.
void TakeLateAnswer(Console& console) {
  if (std::optional<Charset> charset =
          LateCharsetAnswer(console.decoder.TakeCursorReport(), console.charset_answer_awaited)) {
    UseCharset(console, *charset);
  }
}

void Queue(Console& console, const std::vector<Key>& keys) {
  console.typed.insert(console.typed.end(), keys.begin(), keys.end());
}

// Reads the terminal once, waiting at most `timeout_ms`, and queues the keys it gave.
// False when the wait ran out with nothing come and nothing waiting to be completed.
bool ReadKeys(Console& console, int timeout_ms) {
  std::vector<Key> keys;
  if (!talwick::ReadKeys(console.terminal, console.decoder, timeout_ms, keys)) return false;
  TakeLateAnswer(console);
  Queue(console, keys);
  return true;
}

// The next key, typed ahead or waited for. The terminal is brought up to date first.
Key NextKey(Console& console) {
  while (console.typed.empty()) {
    Refresh(console);
    ReadKeys(console, console.decoder.Pending() ? kEscapeWaitMs : -1);
  }
  Key key = console.typed.front();
  console.typed.pop_front();
  return key;
}

// Where each echoed character of the line stands, so Backspace can take it back.
struct Echo {
  std::vector<std::pair<int, int>> places;

  void Put(Screen& screen, std::uint8_t ch, Colour colour) {
    bool scrolls = screen.cursor_row() == screen.rows() && screen.cursor_col() == screen.cols();
    places.emplace_back(screen.cursor_row(), screen.cursor_col());
    screen.Put(ch, colour);
    if (scrolls) {
      for (auto& place : places) --place.first;
    }
  }

  void TakeBack(Screen& screen, Colour colour) {
    auto [row, col] = places.back();
    places.pop_back();
    if (row < 1) return;  // scrolled off the top
    screen.at(row, col) = Cell{' ', colour};
    screen.MoveTo(row, col);
  }
};

}  // namespace

Console::Console(Terminal& terminal, const CharsetChoice& choice)
    : Console(terminal, choice.charset) {
  charset_answer_awaited = choice.answer_awaited;
  std::vector<Key> keys;
  decoder.Feed(choice.typed, keys);
  Queue(*this, keys);
}

void ClearScreen(Console& console) { console.screen.Clear(console.colour); }

void PlaceCursor(Console& console, int row, int col) { console.screen.MoveTo(row, col); }

void SetColour(Console& console, Colour colour) { console.colour = colour; }

void WriteText(Console& console, std::string_view text, bool line_end) {
  for (char c : text) console.screen.Put(static_cast<std::uint8_t>(c), console.colour);
  if (line_end) console.screen.NewLine();
}

std::string ReadAnswer(Console& console, std::string_view prompt) {
  for (;;) {
    WriteText(console, prompt, false);
    std::string line;
    Echo echo;
    for (Key key = NextKey(console); key.kind != Key::Kind::kEnter; key = NextKey(console)) {
      switch (key.kind) {
        case Key::Kind::kCharacter:
        case Key::Kind::kTab:
          if (line.size() < kMaxAnswerLength) {
            std::uint8_t ch = key.kind == Key::Kind::kTab ? '\t' : key.ch;
            line += static_cast<char>(ch);
            echo.Put(console.screen, key.kind == Key::Kind::kTab ? ' ' : ch, console.colour);
          }
          break;
        case Key::Kind::kBackspace:
          if (!line.empty()) {
            line.pop_back();
            echo.TakeBack(console.screen, console.colour);
          }
          break;
        case Key::Kind::kEscape:  // Escape clears the line typed so far
          while (!line.empty()) {
            line.pop_back();
            echo.TakeBack(console.screen, console.colour);
          }
          break;
        default:  // cursor and function keys, characters the console cannot show
          break;
      }
    }
    console.screen.NewLine();
    if (auto answer = ParseAnswer(line)) return *answer;
    WriteText(console, "Redo from start");
  }
}

void WaitForKey(Console& console) {
  while (!(NextKey(console) == Key{Key::Kind::kCharacter, ' '})) {
  }
}

void WaitForKeyAfterOutsideText(Console& console, std::string_view prompt) {
  console.terminal.Write(prompt);
  console.renderer.Invalidate();
  for (;;) {
    while (console.typed.empty()) ReadKeys(console, console.decoder.Pending() ? kEscapeWaitMs : -1);
    Key key = console.typed.front();
    console.typed.pop_front();
    if (key == Key{Key::Kind::kCharacter, ' '}) return;
  }
}

void Pause(Console& console, int seconds) {
  using std::chrono::steady_clock;
  auto deadline = steady_clock::now() + std::chrono::seconds(seconds);
  while (console.typed.empty()) {
    Refresh(console);
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) return;
    int wait = console.decoder.Pending() ? kEscapeWaitMs : static_cast<int>(left.count());
    if (!ReadKeys(console, wait) && !console.decoder.Pending()) {
      // An empty read is the time running out, unless a resize cut the wait short.
      if (!console.terminal.TakeRedrawRequest()) return;
      console.renderer.Invalidate();
    }
  }
}

void Present(Console& console) { Refresh(console); }

}  // namespace talwick
