// The real terminal: a tty in raw mode, restored on every way out.
#pragma once

#include "console/terminal.h"

namespace talwick {

class TtyTerminal : public Terminal {
 public:
  // Takes the tty on `in_fd`/`out_fd` into raw mode and arms the signal handling that
  // restores it (interrupt, terminate, hang-up end the program; suspend and resume;
  // resize). The fds must be a terminal; only one TtyTerminal lives at a time.
  TtyTerminal(int in_fd, int out_fd);
  ~TtyTerminal() override;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  std::string Read(int timeout_ms) override;
  void Write(std::string_view bytes) override;
  TerminalSize Size() override;
  bool TakeRedrawRequest() override;
  void Release() override;
  void Reclaim() override;

  // Back to the normal mode with colours reset and the cursor shown, the signal
  // handling disarmed. Once done, further calls do nothing.
  void Restore();

 private:
  int in_fd_;
  int out_fd_;
  bool raw_ = false;
  bool restored_ = false;
};

}  // namespace talwick
