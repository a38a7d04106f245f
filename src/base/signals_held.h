// Holds off signals for a short step that must not be cut in two.
#pragma once

#include <signal.h>

#include <span>

namespace talwick {

// The signals that end the program: held off while a file is being replaced or a
// change taken back, so that one lands after the step and never cuts it in two.
inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// Blocks `signals` for as long as it lives (for the calling thread); one that comes
// meanwhile lands once the mask before is back.
class SignalsHeld {
 public:
  explicit SignalsHeld(std::span<const int> signals) {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : signals) sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace talwick
