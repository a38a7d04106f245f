// The one seam between the console and the outside world: the terminal the sysop types
// on and looks at. The real one drives a tty; the fake one serves tests.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "console/charset.h"
#include "console/terminal_capabilities.h"

namespace talwick {

struct TerminalSize {
  int rows = 25;
  int cols = 80;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The terminal is gone: input ended (end of file, hang-up, a read error) or output
// can no longer be written. The program ends at once; nobody can answer it any more.
struct TerminalLost : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Bytes typed, waiting at most `timeout_ms` for the first (a negative value waits for
  // ever). Returns empty when the time ran out, or when a resize or a resume cut the wait
  // short (TakeRedrawRequest is then true). Throws TerminalLost when input has ended.
  virtual std::string Read(int timeout_ms) = 0;
  // Sends bytes; throws TerminalLost when they cannot be written.
  virtual void Write(std::string_view bytes) = 0;
  virtual TerminalSize Size() = 0;
  // True once after something made the terminal lose what it showed (a resize, a
  // suspend and resume, an outside program): the whole screen must be sent again.
  virtual bool TakeRedrawRequest() = 0;
  // Hands the terminal to an outside program in its normal mode with the cursor shown,
  // and takes it back again afterwards. With `show_own_screen` false the outside
  // program's last text stays in view, where the terminal keeps the program's screen
  // apart from the shell's; the next Reclaim shows it.
  virtual void Release() = 0;
  virtual void Reclaim(bool show_own_screen = true) = 0;
  // What the terminal can do: the sequences the renderer may send it.
  virtual const TerminalCapabilities& Capabilities() const = 0;
  // The character set the terminal was found to show; it decides what the terminal is
  // given back with.
  virtual void SetCharset(Charset) {}
  // The bytes about to be written leave a scroll region set (true), or the last ones put
  // it back to the whole screen (false). One that is set is put back wherever the
  // terminal is given back: the shell's screen scrolls whole.
  virtual void NoteScrollRegion(bool /*set*/) {}
};

}  // namespace talwick
