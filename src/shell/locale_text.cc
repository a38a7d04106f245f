/*
 * Converts texts between code page 437 and the locale's character set, with UTF-8 as the middle
 * step for any set that is neither of the two. The constructor settles the kind once and the other
 * methods branch on it. Only the third kind uses iconv, through a Converter opened afresh in each
 * call, so no conversion state is kept between calls.
 */
#include "shell/locale_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "console/charset.h"
#include "console/cp437.h"

namespace talwick {
namespace {

// One conversion between two sets, closed at the end of its scope.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(::iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) ::iconv_close(cd_);
  }
  // A copy would close the same descriptor twice.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open reports failure as -1 cast to its handle type, not as null; such a value must not
  // be closed.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `in` whole. A character the target set lacks gives up the conversion when
  // `replacement` is null, else is replaced by it; `in` must then be UTF-8.
  std::optional<std::string> Convert(std::string_view in, const char* replacement) {
    std::string out;
    char buffer[4096];
    char* next_in = const_cast<char*>(in.data());
    size_t left = in.size();
    for (;;) {
      char* next_out = buffer;
      size_t room = sizeof buffer;
      size_t done = ::iconv(cd_, left > 0 ? &next_in : nullptr, &left, &next_out, &room);
      // Appended before the result is looked at, because iconv may have written good output ahead
      // of the character it stopped at.
      out.append(buffer, static_cast<size_t>(next_out - buffer));
      if (done != static_cast<size_t>(-1)) {
        if (left == 0) return out;
        continue;
      }
      // The buffer is full but already emptied into `out`, and `next_in` has moved on, so the next
      // round simply continues.
      if (errno == E2BIG) continue;
      if (errno != EILSEQ || replacement == nullptr) return std::nullopt;
      // The input is UTF-8 of our own making: step over one whole character.
      char32_t code = 0;
      int width = static_cast<unsigned char>(*next_in) < 0x80
                      ? 1
                      : Utf8Length(std::string_view(next_in, left), code);
      // For ISO-8859-1, a light shade (E2 96 91) stops iconv; "?" is added and all 3 bytes are
      // skipped. Skipping just one would leave the next round in the middle of a character.
      if (width <= 0) return std::nullopt;
      out += replacement;
      next_in += width;
      left -= static_cast<size_t>(width);
      if (left == 0) return out;
    }
  }

 private:
  iconv_t cd_;
};

// The byte whose glyph is `code`: the printable characters first, then the PC's glyphs
// of the control codes and of 127, so that what FromCp437 gives comes back as the same
// bytes.
std::optional<std::uint8_t> Cp437Byte(char32_t code) {
  if (std::optional<std::uint8_t> byte = UnicodeToCp437(code)) return byte;
  // Cp437ToUnicode gives the smiling face for byte 1, so that character comes back as 1. A real
  // tab matches nothing, since byte 9 stands for a glyph here.
  for (std::uint8_t byte = 1; byte < 0x80; ++byte) {
    if (Cp437ToUnicode(byte) == code) return byte;
  }
  return std::nullopt;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  // Without the cast, a byte such as 0x81 could be negative where char is signed.
  for (char c : cp437) AppendUtf8(out, Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

bool ValidUtf8(std::string_view utf8) {
  while (!utf8.empty()) {
    char32_t code = static_cast<unsigned char>(utf8.front());
    int width = code < 0x80 ? 1 : Utf8Length(utf8, code);
    if (width <= 0) return false;
    utf8.remove_prefix(static_cast<size_t>(width));
  }
  return true;
}

std::optional<std::string> Utf8ToCp437(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    // Preset for ASCII, where the code is the byte itself; Utf8Length fills it in for longer
    // characters. "f" followed by C3 BC gives 0x66, then U+00FC, which becomes 0x81.
    char32_t code = static_cast<unsigned char>(utf8.front());
    int width = code < 0x80 ? 1 : Utf8Length(utf8, code);
    if (width <= 0) return std::nullopt;
    std::optional<std::uint8_t> byte = Cp437Byte(code);
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
    utf8.remove_prefix(static_cast<size_t>(width));
  }
  return out;
}

}  // namespace

LocaleText::LocaleText(std::string_view charset) {
  // Tested before iconv is asked, so that these names keep the bytes untouched. The Converter
  // below is only a probe, and a set it cannot open leaves `kind_` at its default, UTF-8.
  if (IsCp437Name(charset)) {
    kind_ = Kind::kCp437;
  } else if (!charset.empty() && !IsUtf8Name(charset) &&
             Converter(std::string(charset), "UTF-8").ok()) {
    kind_ = Kind::kOther;
    charset_ = charset;
  }
}

LocaleText LocaleText::FromEnvironment() { return LocaleText(LocaleCodeset()); }

std::string LocaleText::FromCp437(std::string_view cp437) const {
  switch (kind_) {
    case Kind::kCp437:
      return std::string(cp437);
    case Kind::kUtf8:
      return Cp437ToUtf8(cp437);
    case Kind::kOther:
      break;
  }
  Converter converter(charset_, "UTF-8");
  // Replacement is allowed because the source is UTF-8 just built here. If the conversion still
  // gives up, the result is an empty text.
  return converter.Convert(Cp437ToUtf8(cp437), "?").value_or(std::string());
}

std::optional<std::string> LocaleText::ToCp437(std::string_view text) const {
  switch (kind_) {
    case Kind::kCp437:
      return std::string(text);
    case Kind::kUtf8:
      return Utf8ToCp437(text);
    case Kind::kOther:
      break;
  }
  Converter converter("UTF-8", charset_);
  // No replacement: a character that does not convert refuses the whole text instead of changing
  // it silently. In ISO-8859-1, "f" and FC become "f", C3 BC here, then "f", 81 below.
  std::optional<std::string> utf8 = converter.Convert(text, nullptr);
  if (!utf8) return std::nullopt;
  return Utf8ToCp437(*utf8);
}

// Weaker than ToCp437: a euro sign in UTF-8 is readable, though code page 437 has no byte for it.
bool LocaleText::Readable(std::string_view text) const {
  switch (kind_) {
    case Kind::kCp437:
      return true;
    case Kind::kUtf8:
      return ValidUtf8(text);
    case Kind::kOther:
      break;
  }
  return Converter("UTF-8", charset_).Convert(text, nullptr).has_value();
}

bool LocaleText::HoldsControl(std::string_view text) const {
  if (text.find('\t') != std::string_view::npos) return true;
  // The qualified name is needed, as the bare one would find this member and not the function of
  // the namespace.
  if (kind_ != Kind::kCp437) return talwick::HoldsControl(text, Bytes());
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// Tells the set in use, not the one asked for: an unknown name gives "UTF-8".
std::string LocaleText::Name() const {
  switch (kind_) {
    case Kind::kCp437:
      return "CP437";
    case Kind::kUtf8:
      return "UTF-8";
    case Kind::kOther:
      break;
  }
  return charset_;
}

}  // namespace talwick
