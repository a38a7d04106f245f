// The console services every screen of the program is drawn with and every answer read.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "console/charset_probe.h"
#include "console/keys.h"
#include "console/renderer.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace talwick {

struct Console {
  Console(Terminal& terminal, Charset charset)
      : terminal(terminal), renderer(terminal, charset), decoder(charset) {}
  // On the character set the start-up asked for: what was typed while the answer was
  // awaited is typed ahead, and an answer that comes later still decides.
  Console(Terminal& terminal, const CharsetChoice& choice);
  Terminal& terminal;
  Renderer renderer;
  KeyDecoder decoder;
  Screen screen;
  Colour colour;          // what Set colour chose
  std::deque<Key> typed;  // keys typed ahead, read by the next prompt
  bool charset_answer_awaited = false;
};

// Blanks every cell in the current background; cursor to row 1, column 1.
void ClearScreen(Console& console);
void PlaceCursor(Console& console, int row, int col);
// The colour the text written next is in (console/palette.h names them).
void SetColour(Console& console, Colour colour);
// Code page 437 text at the cursor in the current colours, then a line end if asked.
void WriteText(Console& console, std::string_view text, bool line_end = true);
// Shows the prompt, takes one line and returns it by the line input rules; a refused
// line says "Redo from start" and asks again.
std::string ReadAnswer(Console& console, std::string_view prompt);
// Reads keys without echo until the space bar.
void WaitForKey(Console& console);
// After an outside program wrote on the terminal: writes `prompt` where its text ended
// and waits for the space bar as WaitForKey does, without drawing the screen, so that
// the text stays readable. The next Present draws the whole screen again.
void WaitForKeyAfterOutsideText(Console& console, std::string_view prompt);
// Waits `seconds`, or until a key is pressed (the key stays typed ahead).
void Pause(Console& console, int seconds);
// Sends the terminal what changed now (before an outside program takes over, at the end).
void Present(Console& console);

}  // namespace talwick
