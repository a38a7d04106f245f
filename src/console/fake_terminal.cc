/*
 * Plays back scripted reads and records screen copies, so tests can inspect the console at each
 * wait and update.
 */
#include "console/fake_terminal.h"

namespace talwick {

std::string FakeTerminal::Read(int timeout_ms) {
  // Copied before the script is checked, so a read that throws is recorded too.
  if (watched_ != nullptr) (timeout_ms < 0 ? key_waits : timed_waits).push_back(*watched_);
  if (timeout_ms < 0) ++blocking_reads_;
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
  if (watched_ != nullptr) sent.push_back(*watched_);
  bool redraw = redraw_;
  redraw_ = false;
  return redraw;
}

void FakeTerminal::Release() {
  if (on_release) on_release();
  released_ = true;
}

void FakeTerminal::Reclaim(bool show_own_screen) {
  if (on_reclaim) on_reclaim(show_own_screen);
  released_ = false;
  // Another program may have drawn over the screen; the next TakeRedrawRequest reports this once.
  redraw_ = true;
}

}  // namespace talwick
