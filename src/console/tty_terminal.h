// The real terminal: a tty in raw mode, restored on every way out.
#pragma once

#include "console/charset.h"
#include "console/terminal.h"
#include "console/terminal_capabilities.h"

namespace talwick {

class TtyTerminal : public Terminal {
 public:
  // Takes the tty on `in_fd`/`out_fd` into raw mode and arms the signal handling that
  // restores it (interrupt, quit, terminate, hang-up end the program; suspend and resume;
  // resize). The fds must be a terminal; only one TtyTerminal lives at a time. A code
  // page 437 terminal speaks PC-ANSI, which has no sequence to show the cursor: it is
  // never hidden there, so only the colours are reset on the way out.
  // With `interrupt_as_key` the interrupt key (Ctrl-C) is read as its byte instead of
  // ending the program: for a program where it stops what is going on (a long search).
  // Where `caps` has an alternate screen the program shows itself there, from now until
  // it ends, except while an outside program or the shell (after a suspend) has the
  // terminal; a PC-ANSI terminal never uses one.
  TtyTerminal(int in_fd, int out_fd, Charset charset = Charset::kUtf8,
              bool interrupt_as_key = false, TerminalCapabilities caps = {});
  ~TtyTerminal() override;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  std::string Read(int timeout_ms) override;
  void Write(std::string_view bytes) override;
  TerminalSize Size() override;
  bool TakeRedrawRequest() override;
  void Release() override;
  void Reclaim(bool show_own_screen = true) override;
  const TerminalCapabilities& Capabilities() const override { return caps_; }
  void SetCharset(Charset charset) override;
  void NoteScrollRegion(bool set) override;

  // Back to the normal mode with colours reset and the cursor shown, the screen cleared in
  // the terminal's own colours and then the shell's screen back where it is kept apart,
  // the signal handling disarmed. Once done, further calls do nothing.
  void Restore();

 private:
  int in_fd_;
  int out_fd_;
  bool raw_ = false;
  bool restored_ = false;
  bool released_ = false;       // an outside program had the terminal since the last Reclaim
  unsigned requests_seen_ = 0;  // the redraw requests that have cut a wait short
  TerminalCapabilities caps_;
};

}  // namespace talwick
