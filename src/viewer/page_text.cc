#include "viewer/page_text.h"

namespace talwick {
namespace {

unsigned char Folded(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  return byte >= 'a' && byte <= 'z' ? byte - 32 : byte;
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<size_t> FindInLine(std::string_view line, std::string_view text, size_t from) {
  if (text.empty() || text.size() > line.size()) return std::nullopt;
  for (size_t start = from; start + text.size() <= line.size(); ++start) {
    size_t i = 0;
    while (i < text.size() && Folded(line[start + i]) == Folded(text[i])) ++i;
    if (i == text.size()) return start;
  }
  return std::nullopt;
}

std::optional<size_t> FindLineWith(const std::vector<std::string>& lines, std::string_view text,
                                   size_t from) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (FindInLine(lines[i], text)) return i;
  }
  return std::nullopt;
}

}  // namespace talwick
