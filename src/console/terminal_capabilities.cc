#include "console/terminal_capabilities.h"

#include <cstdlib>
#include <string_view>

// Last: the terminfo header defines a macro for every capability name.
#include <term.h>

namespace talwick {
namespace {

// A string capability without its padding ($<5>), which only delays a slow terminal;
// empty when the type has none.
std::string StringCapability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (std::string_view rest = value; !rest.empty();) {
    if (rest.starts_with("$<")) {
      size_t end = rest.find('>');
      if (end != std::string_view::npos) {
        rest.remove_prefix(end + 1);
        continue;
      }
    }
    out += rest.front();
    rest.remove_prefix(1);
  }
  return out;
}

bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

}  // namespace

TerminalCapabilities CapabilitiesOf(const char* term) {
  TerminalCapabilities caps;
  if (term == nullptr || *term == '\0') return caps;
  // Known to be unable even where the database is not installed.
  if (std::string_view(term) == "dumb") caps.shows_screens = false;
  int status = 0;
  // With a status to fill in, a type it does not know is told, not printed; a hardcopy
  // one is refused with status 1.
  if (setupterm(term, -1, &status) != 0) {
    if (status == 1) caps.shows_screens = false;
    return caps;
  }
  caps.shows_screens = caps.shows_screens && !Flag("hc") && !StringCapability("cup").empty();
  caps.erases_in_colour = Flag("bce");
  caps.scroll_region = !StringCapability("csr").empty();
  std::string enter = StringCapability("smcup");
  std::string leave = StringCapability("rmcup");
  if (!enter.empty() && !leave.empty()) {
    caps.enter_own_screen = std::move(enter);
    caps.leave_own_screen = std::move(leave);
  }
  del_curterm(cur_term);
  return caps;
}

TerminalCapabilities CapabilitiesFromEnvironment() { return CapabilitiesOf(std::getenv("TERM")); }

}  // namespace talwick
