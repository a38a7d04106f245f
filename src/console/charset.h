// Which character set the terminal speaks.
#pragma once

namespace talwick {

enum class Charset {
  kUtf8,   // Unicode terminals: code page 437 goes out as UTF-8
  kCp437,  // PC-ANSI terminals: bytes go out as they are
};

// Decides from what the platform says about the terminal: a TERM of the PC-ANSI
// family, or a locale whose character set is code page 437, means code page 437;
// everything else UTF-8. Null pointers stand for unset variables.
Charset ChooseCharset(const char* term, const char* lc_all, const char* lc_ctype, const char* lang);

// The same, from the process environment.
Charset CharsetFromEnvironment();

}  // namespace talwick
