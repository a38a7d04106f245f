// The key table, and the keys typed matched against it.
#include <algorithm>
#include <array>
#include <utility>

#include "viewer/pager_commands.h"

namespace talwick {
namespace {

using Kind = PagerKey::Kind;
using C = Command;
using R = CountRule;

// As less names its keys; the help screen shows them so.
constexpr std::array kTable = {
    Binding{"j e ^E ^N Enter Down", C::kForward, R::kLinesOrOne, "one line down, or N lines"},
    Binding{"k y ^Y ^P ^K K Y Up", C::kBackward, R::kLinesOrOne, "one line up, or N lines"},
    Binding{"J", C::kForwardPastEnd, R::kLinesOrOne, "one line down, also past the end"},
    Binding{"f ^F ^V Space PgDn", C::kForward, R::kLinesOrPage, "one page down, or N lines"},
    Binding{"ESC-Space", C::kForwardPastEnd, R::kLinesOrPage, "a page down, also past the end"},
    Binding{"b ^B ESC-v PgUp", C::kBackward, R::kLinesOrPage, "one page up, or N lines"},
    Binding{"z", C::kForward, R::kSetsPage, "a page down; N sets the page"},
    Binding{"w", C::kBackward, R::kSetsPage, "a page up; N sets the page"},
    Binding{"d ^D", C::kForward, R::kSetsHalf, "half a screen down; N sets the half"},
    Binding{"u ^U", C::kBackward, R::kSetsHalf, "half a screen up; N sets the half"},
    Binding{"g < ESC-< Home", C::kGoLine, R::kLineOrFirst, "the first line, or line N"},
    Binding{"G > ESC-> End", C::kGoLine, R::kLineOrLast, "the last line, or line N"},
    Binding{"p %", C::kGoPercent, R::kPercentOrZero, "N percent into the file"},
    Binding{"Right ESC-)", C::kRight, R::kSetsStep,
            "half a screen right, or N columns; N sets the step"},
    Binding{"Left ESC-(", C::kLeft, R::kSetsStep, "half a screen left, or N columns"},
    Binding{"ESC-}", C::kRightEdge, R::kIgnored, "to the end of the longest line shown"},
    Binding{"ESC-{", C::kLeftEdge, R::kIgnored, "back to the first column"},
    Binding{"F", C::kFollow, R::kIgnored, "follow the end as the file grows; Ctrl-C stops"},
    Binding{"m M", C::kSetMark, R::kIgnored, "and a letter: mark the top line"},
    Binding{"'", C::kGoMark, R::kIgnored, "a letter: to its mark; '' back, '^ start, '$ end"},
    Binding{"= ^G :f", C::kWhere, R::kIgnored, "where the window is in the file"},
    Binding{"/", C::kSearchForward, R::kNthHit, "text Enter: search forward, from the top line"},
    Binding{"?", C::kSearchBackward, R::kNthHit, "text Enter: search backward, from the bottom"},
    Binding{"n ESC-n", C::kNext, R::kNthHit, "the next hit, the same way"},
    Binding{"N ESC-N", C::kPrevious, R::kNthHit, "the next hit, the other way"},
    Binding{"-", C::kOption, R::kIgnored, "an option of less; -jN: the row for lines sought"},
    Binding{"_", C::kOptionQuery, R::kIgnored, ""},
    Binding{"|", C::kPipe, R::kIgnored, ""},
    Binding{"& ! + # :e :t", C::kTakesLine, R::kIgnored, ""},
    Binding{"h H", C::kHelp, R::kIgnored, "this help; q leaves it"},
    Binding{"r ^R ^L", C::kRedraw, R::kIgnored, "draw the screen anew"},
    Binding{"R", C::kReload, R::kIgnored, "look at the file again and draw it anew"},
    Binding{"q Q :q :Q ZZ", C::kQuit, R::kIgnored, "leave the viewer"},
    Binding{"^C", C::kNothing, R::kIgnored, ""},
};

// Keeps the low five bits, which is how a control byte comes from its letter: 'F' is 0x46 and
// gives 0x06, and so does 'f' (0x66).
constexpr std::uint8_t Ctrl(char letter) { return static_cast<std::uint8_t>(letter & 0x1F); }

// A key of the table's spelling that is not just its character: "^E", "Down", "Space".
std::optional<PagerKey> NamedKey(std::string_view name) {
  // ^C and ^L stand here because PagerKey has kinds of their own for them. The lookup must come
  // before the general ^ rule below, which would make ^C a kControl key with byte 0x03, and that
  // never equals the kInterrupt key typed.
  static constexpr std::pair<std::string_view, Kind> kNamed[] = {
      {"Enter", Kind::kEnter},   {"Down", Kind::kDown},   {"Up", Kind::kUp},
      {"PgDn", Kind::kPageDown}, {"PgUp", Kind::kPageUp}, {"Home", Kind::kHome},
      {"End", Kind::kEnd},       {"Left", Kind::kLeft},   {"Right", Kind::kRight},
      {"^C", Kind::kInterrupt},  {"^L", Kind::kRedraw},
  };
  for (const auto& [spelling, kind] : kNamed) {
    if (name == spelling) return PagerKey{kind, 0};
  }
  // Spelled as a word because a blank separates the spellings in a binding's keys.
  if (name == "Space") return CharacterKey(' ');
  if (name.size() == 2 && name[0] == '^') return PagerKey{Kind::kControl, Ctrl(name[1])};
  return std::nullopt;
}

// A spelling of the table as the keys typed: "ESC-v" is ESC then v, ":q" is : then q.
std::vector<PagerKey> KeysOf(std::string_view spelling) {
  // Needs at least one character after the dash, since rest[0] is read. A key that arrives as kAlt
  // matches only once it is split into Escape and its character, as Help does.
  if (spelling.starts_with("ESC-")) {
    std::string_view rest = spelling.substr(4);
    return {{Kind::kEscape, 0}, NamedKey(rest).value_or(CharacterKey(rest[0]))};
  }
  // Names are tried before single letters, or "Up" would become U then p.
  if (std::optional<PagerKey> named = NamedKey(spelling)) return {*named};
  std::vector<PagerKey> keys;
  for (char c : spelling) keys.push_back(CharacterKey(c));
  return keys;
}

// The pieces are views into `keys`, so its characters must outlive them.
std::vector<std::string_view> Spellings(std::string_view keys) {
  std::vector<std::string_view> spellings;
  for (size_t at = 0; at < keys.size();) {
    // After the last blank, find gives npos and min brings it back to the size. With "d ^D" the
    // pieces are 0 to 1 and 2 to 4, then `at` is 5 and the loop ends. Two blanks in a row would
    // yield an empty spelling.
    size_t end = std::min(keys.find(' ', at), keys.size());
    spellings.push_back(keys.substr(at, end - at));
    at = end + 1;
  }
  return spellings;
}

// One spelling's key sequence; the spellings of one binding share the same pointer.
struct Spelled {
  std::vector<PagerKey> keys;
  const Binding* binding;
};

// Built on the first call and kept, so matching a key does not split the spellings again.
const std::vector<Spelled>& SpelledTable() {
  static const std::vector<Spelled> table = [] {
    std::vector<Spelled> spelled;
    // By reference, because the address of each binding is kept; that of a copy would dangle.
    for (const Binding& binding : kTable) {
      for (std::string_view spelling : Spellings(binding.keys)) {
        spelled.push_back({KeysOf(spelling), &binding});
      }
    }
    return spelled;
  }();
  return table;
}

}  // namespace

std::span<const Binding> KeyTable() { return kTable; }

// Tells apart a finished command, the start of a longer one and no command: "Z" is only partial,
// "ZZ" gives kQuit, and "Zq" sets neither. With nothing typed, every spelling counts as partial.
KeyMatch MatchKeys(std::span<const PagerKey> typed) {
  KeyMatch match;
  for (const Spelled& spelled : SpelledTable()) {
    // The size is checked first because std::equal reads as many keys from the spelling as were
    // typed, and would run past the end of a shorter one.
    if (spelled.keys.size() < typed.size() ||
        !std::equal(typed.begin(), typed.end(), spelled.keys.begin())) {
      continue;
    }
    if (spelled.keys.size() == typed.size()) {
      // The walk goes on after a full match, so a longer spelling with the same start can still
      // set `partial`. Were a spelling in the table twice, the later binding would win.
      match.binding = spelled.binding;
    } else {
      match.partial = true;
    }
  }
  return match;
}

// The lines are not fitted to a screen; HelpRows wraps them to its width.
std::vector<std::string> HelpLines() {
  // The keys, then what they do, in a column of its own.
  auto line = [](std::string_view keys, std::string_view help) {
    constexpr size_t kKeysWidth = 28;
    std::string text = "  " + std::string(keys);
    // Pads with blanks to column 28, so "  J" gains 25. Keys of 26 characters or more push their
    // help to the right instead of being cut, with one blank between.
    text.resize(std::max(text.size() + 1, kKeysWidth), ' ');
    return text + std::string(help);
  };
  std::vector<std::string> lines = {"Keys of the viewer. N is a number typed before the key.", ""};
  for (const Binding& binding : kTable) {
    // A binding with empty help still matches its keys but gets no line.
    if (!binding.help.empty()) lines.push_back(line(binding.keys, binding.help));
  }
  // Keys whose meaning depends on what the viewer is doing are written out here, as the table
  // holds ^C with no help and has no lone Escape.
  lines.insert(lines.end(),
               {
                   "",
                   "  (N before /, ?, n or N: the Nth hit)",
                   line("Esc Ctrl-C", "cancel the search being typed"),
                   line("Ctrl-C", "stop a long search"),
                   line("Ctrl-Z", "suspend the viewer, where the shell allows it"),
                   "",
                   "Searches find letters without regard to case. The status line",
                   "shows the file's name, the top line's number and how many lines",
                   "the file has. Another key is no key of the viewer: it does nothing.",
               });
  return lines;
}

}  // namespace talwick
