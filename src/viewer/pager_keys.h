// The keys the viewer knows, taken from the console's key decoder.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/charset.h"
#include "console/keys.h"
#include "console/terminal.h"

namespace talwick {

struct PagerKey {
  enum class Kind {
    kCharacter,  // a printable character, as its code page 437 byte in `ch`
    kUp,
    kDown,
    kPageUp,
    kPageDown,
    kHome,
    kEnd,
    kLeft,
    kRight,
    kEnter,
    kBackspace,
    kEscape,     // a lone Escape key
    kInterrupt,  // Ctrl-C, taken as a key: it cancels a search and stops following
    kRedraw,     // Ctrl-L
    kControl,    // another control key, its byte in `ch` (Ctrl-F is 0x06)
    kAlt,        // ESC and a key at once, that key's byte in `ch` (ESC v)
    kOther,      // anything else: no meaning to the viewer
  };
  Kind kind = Kind::kOther;
  std::uint8_t ch = 0;
  friend bool operator==(const PagerKey&, const PagerKey&) = default;
};

// The key of a printable character.
inline PagerKey CharacterKey(char c) {
  return {PagerKey::Kind::kCharacter, static_cast<std::uint8_t>(c)};
}

// The viewer's name for a key the console decoded.
PagerKey PagerKeyOf(const KeyPress& press);

// The console's decoder, giving the viewer's keys.
class PagerKeyReader {
 public:
  explicit PagerKeyReader(Charset charset) : decoder_(charset) {}
  void SetCharset(Charset charset) { decoder_.SetCharset(charset); }
  void Feed(std::string_view bytes, std::vector<PagerKey>& keys);
  bool Pending() const { return decoder_.Pending(); }
  void Flush(std::vector<PagerKey>& keys);
  // Reads the terminal once by the console's rules (ReadKeys); false when nothing came.
  bool Read(Terminal& terminal, int timeout_ms, std::vector<PagerKey>& keys);
  // The column of the last cursor position report seen (the terminal's answer to the
  // character set question, never a key), once.
  std::optional<int> TakeCursorReport() { return decoder_.TakeCursorReport(); }

 private:
  KeyDecoder decoder_;
};

}  // namespace talwick
