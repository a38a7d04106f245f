// The one way outside text (an argument, a file's bytes, a nodelist's field, a locale's
// string) reaches a terminal or a message: every control byte shown as a visible escape.
#pragma once

#include <string>
#include <string_view>

namespace talwick {

// How the bytes of a text are read to find its control characters.
enum class TextBytes {
  kUtf8,        // UTF-8: C1 is U+0080 to U+009F; a byte that is no part of a character
                // counts as one of its own
  kSingleByte,  // one byte a character, as Latin-1 or code page 437: C1 is 0x80 to 0x9F
};

// `text` with each control character written out: C0 but tab, DEL and C1. ESC is "\e",
// the others "\xHH" (each byte of a UTF-8 C1 character so), and a backslash is doubled, so
// that what is shown reads back one way. Everything else is kept as it is.
std::string VisibleText(std::string_view text, TextBytes bytes);

// Whether VisibleText would change `text` for a reason other than a backslash.
bool HoldsControl(std::string_view text, TextBytes bytes);

}  // namespace talwick
