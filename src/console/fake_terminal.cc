#include "console/fake_terminal.h"

namespace talwick {

std::string FakeTerminal::Read(int timeout_ms) {
  if (script_.empty()) {
    if (timeout_ms < 0) throw TerminalLost("the test script has no more keys");
    ++timed_reads_;
    return {};
  }
  std::string bytes = std::move(script_.front());
  script_.pop_front();
  return bytes;
}

bool FakeTerminal::TakeRedrawRequest() {
  bool redraw = redraw_;
  redraw_ = false;
  return redraw;
}

}  // namespace talwick
