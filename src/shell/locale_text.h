// Texts between code page 437, as the program's files hold them, and the character set
// of the locale, as scripts and their output speak it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace talwick {

class LocaleText {
 public:
  // `charset` as a locale names it: empty or UTF-8 mean UTF-8, the names of code page 437
  // mean the bytes as they are, any other set the system's converter knows is converted
  // to and from through UTF-8. A set it does not know counts as UTF-8.
  explicit LocaleText(std::string_view charset);
  // The character set of the locale the environment chooses (LocaleCodeset).
  static LocaleText FromEnvironment();

  // Each byte as the PC shows it; a character the locale's set lacks becomes "?".
  std::string FromCp437(std::string_view cp437) const;
  // The code page 437 bytes of `text`; nothing when the text is not valid in the
  // locale's set or holds a character code page 437 lacks.
  std::optional<std::string> ToCp437(std::string_view text) const;

 private:
  enum class Kind { kUtf8, kCp437, kOther };
  Kind kind_ = Kind::kUtf8;
  std::string charset_;  // for kOther
};

}  // namespace talwick
