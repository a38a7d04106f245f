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
// family, or a locale whose character set is code page 437, means code page 437;
// everything else UTF-8. Null pointers stand for unset variables.
Charset ChooseCharset(const char* term, const char* lc_all, const char* lc_ctype, const char* lang);

// The same, from the process environment, where the setting below does not override it.
Charset CharsetFromEnvironment();

// The setting by which the sysop overrides what the terminal answers and the rule above.
inline constexpr const char* kCharsetVariable = "TALWICK_CHARSET";

// The character set a value of that setting names: "utf8" or "cp437" (also "utf-8",
// "437", "ibm437"; any letter case); nullopt for unset, empty or anything else.
std::optional<Charset> ForcedCharset(const char* value);

// The character set the locale names, as written ("ISO-8859-1" for "de_DE.ISO-8859-1@euro"),
// from the first of LC_ALL, LC_CTYPE and LANG that is set and not empty; empty when it
// names none ("C", "POSIX" or nothing set).
std::string LocaleCharsetName(const char* lc_all, const char* lc_ctype, const char* lang);
// Whether a character set name is UTF-8 (any case, '-' and '_' ignored: "utf8", "UTF-8").
bool IsUtf8Name(std::string_view charset);
// Whether a character set name is one of those of code page 437 (any case, '-' and '_'
// ignored: "CP437", "IBM-437", "437").
bool IsCp437Name(std::string_view charset);

}  // namespace talwick
