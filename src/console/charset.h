// Which character set the terminal speaks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talwick {

enum class Charset {
  kUtf8,   // Unicode terminals: code page 437 goes out as UTF-8
  kCp437,  // PC-ANSI terminals: bytes go out as they are
};

// Decides from what the platform says about the terminal: a TERM of the PC-ANSI
// family (null when unset), or a locale whose character set (`codeset`, as
// LocaleCodeset gives it) is code page 437, means code page 437; everything else UTF-8.
Charset ChooseCharset(const char* term, std::string_view codeset);

// The same, from the process environment, where the setting below does not override it.
Charset CharsetFromEnvironment();

// The setting by which the sysop overrides what the terminal answers and the rule above.
inline constexpr const char* kCharsetVariable = "TALWICK_CHARSET";

// The character set a value of that setting names: "utf8" or "cp437" (also "utf-8",
// "437", "ibm437"; any letter case); nullopt for unset, empty or anything else.
std::optional<Charset> ForcedCharset(const char* value);

// The character set of the locale the environment chooses (LC_ALL, LC_CTYPE, LANG), as
// the C library knows it: "ISO-8859-1" for LANG=en_US with glibc, whatever the name
// says. Empty for the C and POSIX locales and for a locale that is not installed, which
// the C library runs as C. The program's own locale stays C: no letter case or class
// of a byte depends on the sysop's settings.
std::string LocaleCodeset();
// Whether a character set name is UTF-8 (any case, '-' and '_' ignored: "utf8", "UTF-8").
bool IsUtf8Name(std::string_view charset);
// Whether a character set name is one of those of code page 437 (any case, '-' and '_'
// ignored: "CP437", "IBM-437", "437").
bool IsCp437Name(std::string_view charset);

}  // namespace talwick
