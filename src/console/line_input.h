// The line input rules of an answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talwick {

inline constexpr size_t kMaxAnswerLength = 255;

// The answer a typed line gives: leading blanks and tabs dropped; a leading double quote
// takes the text up to the next one; otherwise the line with trailing blanks dropped.
// Nothing when the line is refused: a comma outside quotes, or anything but blanks after
// a closing quote.
std::optional<std::string> ParseAnswer(std::string_view line);

}  // namespace talwick
