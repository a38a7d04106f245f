// The viewer's text: the file cut into lines, and the search through them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talwick {

// The lines of a text whose lines end with CR LF or LF; a last line without an end
// counts too. The bytes stay as they are (code page 437).
std::vector<std::string> SplitTextLines(std::string_view bytes);

// Where `text` starts in `line`, letters compared without regard to case, from `from` on.
std::optional<size_t> FindInLine(std::string_view line, std::string_view text, size_t from = 0);

// The first line at or after `from` that holds `text`.
std::optional<size_t> FindLineWith(const std::vector<std::string>& lines, std::string_view text,
                                   size_t from);

}  // namespace talwick
