#include "viewer/page_text.h"

namespace talwick {
namespace {

unsigned char Folded(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  return byte >= 'a' && byte <= 'z' ? byte - 32 : byte;
}

}  // namespace

std::optional<size_t> FindInLine(std::string_view line, std::string_view text, size_t from) {
  if (text.empty() || text.size() > line.size()) return std::nullopt;
  for (size_t start = from; start + text.size() <= line.size(); ++start) {
    size_t i = 0;
    while (i < text.size() && Folded(line[start + i]) == Folded(text[i])) ++i;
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
