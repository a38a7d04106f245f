// The viewer's lines as they are shown: tabs and the search hits in them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace talwick {

inline constexpr size_t kTabWidth = 8;

// A byte as searches compare it: ASCII letters upper-cased, every other byte kept.
inline char FoldedCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Where `text` starts in `line`, letters compared without regard to case, from `from` on.
std::optional<size_t> FindInLine(std::string_view line, std::string_view text, size_t from = 0);

// The columns `line` takes on the screen, tabs expanded to the next multiple of 8.
size_t ShownWidth(std::string_view line);

}  // namespace talwick
