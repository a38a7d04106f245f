// How the program compares and tidies texts: only blanks are trimmed, only a-z change case.
#pragma once

#include <string>
#include <string_view>

namespace talwick {

std::string TrimTrailingBlanks(std::string_view text);
// ASCII letters upper-cased; every other byte kept.
std::string UpperCase(std::string_view text);

}  // namespace talwick
