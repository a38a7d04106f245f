// What a failing file or device operation raises. Only the error trap catches it.
#pragma once

#include <stdexcept>
#include <string>

namespace talwick {

// The text says what failed, for a developer with a debugger; the trap shows the sysop
// its own fixed message.
struct RuntimeFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A symbolic link at one of the program's names whose owner the program does not trust:
// nothing is read or written through it. The sysop is told the file and the owner.
struct UntrustedLink : RuntimeFailure {
  UntrustedLink(const std::string& file, const std::string& owner)
      : RuntimeFailure(file + ": a symbolic link of " + owner +
                       ", not followed (only links of talwick's user or root are; "
                       "`chown -h root` a link you mean)"),
        file(file),
        owner(owner) {}

  std::string file;   // the program's file, as the program names it
  std::string owner;  // "mailer (uid 1001)", or "uid 54321" for a user without a name
};

}  // namespace talwick
