#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "viewer/pager_commands.h"

namespace talwick {
namespace {

using Kind = PagerKey::Kind;

// The keys a spelling of the table stands for, as the key reader gives them.
std::vector<PagerKey> Typed(std::string_view spelling) {
  if (spelling == "Space") return {CharacterKey(' ')};
  if (spelling == "^C") return {{Kind::kInterrupt, 0}};
  if (spelling == "^L") return {{Kind::kRedraw, 0}};
  if (spelling.size() == 2 && spelling[0] == '^') {
    return {{Kind::kControl, static_cast<std::uint8_t>(spelling[1] & 0x1F)}};
  }
  if (spelling.starts_with("ESC-")) {
    std::vector<PagerKey> keys = Typed(spelling.substr(4));
    keys.insert(keys.begin(), {Kind::kEscape, 0});
    return keys;
  }
  for (auto [name, kind] : {std::pair{"Enter", Kind::kEnter}, std::pair{"Down", Kind::kDown},
                            std::pair{"Up", Kind::kUp}, std::pair{"PgDn", Kind::kPageDown},
                            std::pair{"PgUp", Kind::kPageUp}, std::pair{"Home", Kind::kHome},
                            std::pair{"End", Kind::kEnd}, std::pair{"Left", Kind::kLeft},
                            std::pair{"Right", Kind::kRight}}) {
    if (spelling == name) return {{kind, 0}};
  }
  std::vector<PagerKey> keys;
  for (char c : spelling) keys.push_back(CharacterKey(c));
  return keys;
}

// Every way of typing a command reaches that command and no other: no spelling is in the
// table twice, and none is hidden behind a shorter one that is a command itself.
TEST(KeyTableTest, EverySpellingReachesItsOwnCommand) {
  std::set<std::string> seen;
  for (const Binding& binding : KeyTable()) {
    for (size_t at = 0; at < binding.keys.size();) {
      size_t end = std::min(binding.keys.find(' ', at), binding.keys.size());
      std::string spelling(binding.keys.substr(at, end - at));
      at = end + 1;
      SCOPED_TRACE(spelling);
      EXPECT_TRUE(seen.insert(spelling).second) << "twice in the table";
      std::vector<PagerKey> keys = Typed(spelling);
      EXPECT_EQ(MatchKeys(keys).binding, &binding);
      for (size_t first = 1; first < keys.size(); ++first) {
        KeyMatch start = MatchKeys(std::span(keys).first(first));
        EXPECT_EQ(start.binding, nullptr) << "a shorter command comes first";
        EXPECT_TRUE(start.partial);
      }
    }
  }
}

// The help screen is made from the table: a line for each command with help, its keys
// first.
TEST(KeyTableTest, TheHelpScreenHasALineForEachCommand) {
  std::vector<std::string> help = HelpLines();
  for (const Binding& binding : KeyTable()) {
    if (binding.help.empty()) continue;
    SCOPED_TRACE(binding.keys);
    auto line = std::find_if(help.begin(), help.end(), [&](const std::string& text) {
      return text.starts_with("  " + std::string(binding.keys) + " ");
    });
    ASSERT_NE(line, help.end());
    EXPECT_TRUE(line->ends_with(binding.help));
  }
}

}  // namespace
}  // namespace talwick
