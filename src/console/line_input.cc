/*
 * Turns one typed line into an answer, by the quoted or the unquoted rules depending on its first
 * character after leading blanks and tabs.
 */
#include "console/line_input.h"

namespace talwick {

std::optional<std::string> ParseAnswer(std::string_view line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::string();
  line.remove_prefix(start);
  if (line.front() == '"') {
    line.remove_prefix(1);
    size_t close = line.find('"');
    if (close == std::string_view::npos) return std::string(line);  // runs to the end
    // Only spaces may follow the closing quote; a tab there refuses the line.
    if (line.substr(close + 1).find_first_not_of(' ') != std::string_view::npos) {
      return std::nullopt;
    }
    return std::string(line.substr(0, close));
  }
  if (line.find(',') != std::string_view::npos) return std::nullopt;
  // The first character is not a space, so the search always finds one.
  return std::string(line.substr(0, line.find_last_not_of(' ') + 1));
}

}  // namespace talwick
