/*
 * Searches a line position by position with ASCII case folded, and measures its width with tabs
 * expanded.
 */
#include "viewer/page_text.h"

namespace talwick {

std::optional<size_t> FindInLine(std::string_view line, std::string_view text, size_t from) {
  // Empty text never matches; DrawLine steps on by the text's length and would otherwise loop for
  // ever.
  if (text.empty() || text.size() > line.size()) return std::nullopt;
  for (size_t start = from; start + text.size() <= line.size(); ++start) {
    size_t i = 0;
    while (i < text.size() && FoldedCase(line[start + i]) == FoldedCase(text[i])) ++i;
    if (i == text.size()) return start;
  }
  return std::nullopt;
}

size_t ShownWidth(std::string_view line) {
  size_t width = 0;
  for (char c : line) width = c == '\t' ? (width / kTabWidth + 1) * kTabWidth : width + 1;
  return width;
}

}  // namespace talwick
