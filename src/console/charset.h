// Which character set the terminal speaks.
#pragma once

#include <optional>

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

// The setting by which the sysop overrides what the terminal answers and the rule above.
inline constexpr const char* kCharsetVariable = "TALWICK_CHARSET";

// The character set a value of that setting names: "utf8" or "cp437" (also "utf-8",
// "437", "ibm437"; any letter case); nullopt for unset, empty or anything else.
std::optional<Charset> ForcedCharset(const char* value);

}  // namespace talwick
