// Asks the terminal which character set it shows: a character of known width is written
// at a known place and the cursor position asked for. A terminal that shows UTF-8 moves
// one cell for it, one that shows code page 437 moves one cell per byte.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/charset.h"
#include "console/terminal.h"

namespace talwick {

// Home, the cent sign in UTF-8 (two bytes, neither of them a C1 control an 8-bit
// terminal would obey, and narrow on every terminal, East Asian ones included), the
// cursor position request, then a carriage return and erase to the end of the line so
// the probe is gone at once. Every piece is known to ANSI.SYS.
inline constexpr std::string_view kCharsetQuestion = "\x1b[H\xc2\xa2\x1b[6n\r\x1b[K";

// How long the first screen waits for the answer. A local terminal answers within a
// millisecond and an ssh session within its round trip; the question and its answer are
// 19 bytes, 80 ms at 2400 bit/s. 300 ms covers both over any ordinary link and is still
// too short for a sysop to notice.
inline constexpr int kCharsetAnswerWaitMs = 300;

// What a cursor report in `column` says the question's character took: one cell is
// UTF-8, two are code page 437; anything else says nothing.
std::optional<Charset> CharsetFromReportColumn(int column);

struct CharsetChoice {
  Charset charset = Charset::kUtf8;
  // The question went out and no answer came in time: one may still come, and decides
  // then (see KeyDecoder::TakeCursorReport).
  bool answer_awaited = false;
  // What was typed while the answer was awaited, in order, the answer taken out.
  std::string typed;
};

// The character set a cursor report that came after the first screen tells, while the
// start-up answer is still awaited (it then is no longer); nothing otherwise.
std::optional<Charset> LateCharsetAnswer(std::optional<int> report_column, bool& answer_awaited);

// What a program does while the answer is on its way, once the question is out.
using WhileAsking = std::function<void()>;

// Asks `terminal` (in raw mode, nothing shown yet), runs `meanwhile`, and waits at most
// `wait_ms` from the question for the answer; without one, `fallback` holds.
CharsetChoice AskCharset(Terminal& terminal, Charset fallback, int wait_ms = kCharsetAnswerWaitMs,
                         const WhileAsking& meanwhile = {});

// The start-up choice: TALWICK_CHARSET when it names a character set (nothing is asked),
// otherwise the terminal's answer, otherwise the rule of TERM and the locale. `meanwhile`
// runs either way, while the answer travels.
CharsetChoice ChooseTerminalCharset(Terminal& terminal, const WhileAsking& meanwhile = {});

}  // namespace talwick
