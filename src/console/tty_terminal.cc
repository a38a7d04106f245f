#include "console/tty_terminal.h"

#include <stdexcept>

namespace talwick {

TtyTerminal::TtyTerminal(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}
TtyTerminal::~TtyTerminal() = default;
std::string TtyTerminal::Read(int) { throw TerminalLost("not built yet"); }
void TtyTerminal::Write(std::string_view) {}
TerminalSize TtyTerminal::Size() { return {}; }
bool TtyTerminal::TakeRedrawRequest() { return false; }
void TtyTerminal::Release() {}
void TtyTerminal::Reclaim() {}
void TtyTerminal::Restore() {
  (void)in_fd_;
  (void)out_fd_;
  (void)raw_;
}

}  // namespace talwick
