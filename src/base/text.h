// How the program compares and tidies texts: only blanks are trimmed, only a-z change case.
#pragma once

#include <string>
#include <string_view>

namespace talwick {

// The text without its trailing blanks (code 32 only: a trailing tab stays), as a view
// into it. Inline: the route text and the node search run it once a record.
inline std::string_view WithoutTrailingBlanks(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}
std::string TrimTrailingBlanks(std::string_view text);
// ASCII letters upper-cased; every other byte kept.
std::string UpperCase(std::string_view text);

// Whether the texts are the same but for the case of a-z; bytes 128-255 compare as they
// are. Inline, as above.
inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace talwick
