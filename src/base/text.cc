/*
 * Makes owned copies for callers that must outlive or change the text; bytes outside a-z pass
 * through unaltered.
 */
#include "base/text.h"

namespace talwick {

std::string TrimTrailingBlanks(std::string_view text) {
  return std::string(WithoutTrailingBlanks(text));
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace talwick
