// Texts between code page 437, as the program's files hold them, and the character set
// of the locale, as scripts and their output speak it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/visible_text.h"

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
  // Whether `text` is made of whole characters of the locale's set.
  bool Readable(std::string_view text) const;
  // The set's name, for a message: "UTF-8" when it is UTF-8.
  std::string Name() const;
  // How a text in the locale's set is read for VisibleText. Any set but UTF-8 is taken
  // as one of one byte a character, as every set of the sysop's locales is.
  TextBytes Bytes() const {
    return kind_ == Kind::kUtf8 ? TextBytes::kUtf8 : TextBytes::kSingleByte;
  }
  // Whether `text`, in the locale's set, holds a control character, a tab included: C0,
  // DEL or C1, but in code page 437, whose bytes 128 to 159 are letters, C0 and DEL only.
  bool HoldsControl(std::string_view text) const;
  // `text`, in the locale's set, as a terminal or a message may show it (VisibleText).
  std::string Shown(std::string_view text) const { return VisibleText(text, Bytes()); }

 private:
  enum class Kind { kUtf8, kCp437, kOther };
  Kind kind_ = Kind::kUtf8;
  std::string charset_;  // for kOther
};

}  // namespace talwick
