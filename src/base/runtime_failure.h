// What a failing file or device operation raises. Only the error trap catches it.
#pragma once

#include <stdexcept>

namespace talwick {

// The text says what failed, for a developer with a debugger; the trap shows the sysop
// its own fixed message.
struct RuntimeFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace talwick
