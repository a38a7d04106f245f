#include "console/terminal_capabilities.h"

#include <cstdlib>
#include <optional>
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

// Whether the entry has capability `name` spelt as `form`, the sequence the renderer sends.
bool Has(const char* name, std::string_view form) { return StringCapability(name) == form; }

// The setting's word on back colour erase, where it gives one.
std::optional<bool> BceSetting(const char* value) {
  if (value == nullptr) return std::nullopt;
  if (std::string_view(value) == "1") return true;
  if (std::string_view(value) == "0") return false;
  return std::nullopt;
}

TerminalCapabilities FromDatabase(const char* term) {
  TerminalCapabilities caps = PcAnsiCapabilities();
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
  // tmux erases in the background set (since its version 2.4), though its entries and
  // screen's, which it used to go by, do not say so.
  caps.erases_in_colour = Flag("bce") || std::string_view(term).starts_with("tmux");
  caps.erase_display = Has("ed", "\x1b[J");
  caps.erase_line = Has("el", "\x1b[K");
  caps.erase_char_count = Has("ech", "\x1b[%p1%dX");
  caps.insert_char = Has("ich1", "\x1b[@") || Has("ich", "\x1b[%p1%d@");
  caps.insert_delete_lines = Has("il", "\x1b[%p1%dL") && Has("dl", "\x1b[%p1%dM");
  caps.scroll_region = Has("csr", "\x1b[%i%p1%d;%p2%dr");
  caps.saves_cursor = Has("sc", "\0337") && Has("rc", "\0338");
  caps.index = StringCapability("ind");
  caps.reverse_index = StringCapability("ri");
  caps.wrap_off = Has("rmam", "\x1b[?7l") && Has("smam", "\x1b[?7h");
  caps.waits_at_margin = Flag("xenl");
  std::string enter = StringCapability("smcup");
  std::string leave = StringCapability("rmcup");
  if (!enter.empty() && !leave.empty()) {
    caps.enter_own_screen = std::move(enter);
    caps.leave_own_screen = std::move(leave);
  }
  del_curterm(cur_term);
  return caps;
}

}  // namespace

TerminalCapabilities PcAnsiCapabilities() {
  TerminalCapabilities caps;
  caps.erase_char_count = caps.insert_char = caps.insert_delete_lines = false;
  caps.scroll_region = caps.saves_cursor = caps.wrap_off = caps.waits_at_margin = false;
  caps.index.clear();
  caps.reverse_index.clear();
  return caps;
}

TerminalCapabilities CapabilitiesOf(const char* term, const char* bce) {
  TerminalCapabilities caps = FromDatabase(term);
  if (std::optional<bool> erases = BceSetting(bce)) caps.erases_in_colour = *erases;
  return caps;
}

TerminalCapabilities CapabilitiesFromEnvironment() {
  return CapabilitiesOf(std::getenv("TERM"), std::getenv(kBceVariable));
}

}  // namespace talwick
