// Code page 437 and Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talwick {

// The Unicode character a code page 437 byte shows (0-31 as the PC's glyphs, 127 as the house).
char32_t Cp437ToUnicode(std::uint8_t byte);
// The byte for a Unicode character, when code page 437 has one.
std::optional<std::uint8_t> UnicodeToCp437(char32_t code);
// Appends the UTF-8 form of `code`.
void AppendUtf8(std::string& out, char32_t code);
// Length of the multi-byte UTF-8 character at the start of `s`, its code in `code`: 0
// when the character is incomplete, -1 when the bytes are none (a plain ASCII byte too).
int Utf8Length(std::string_view s, char32_t& code);

}  // namespace talwick
