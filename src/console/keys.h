// Turns the bytes a terminal sends into key presses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/charset.h"

namespace talwick {

struct Key {
  enum class Kind {
    kCharacter,  // a printable character, as its code page 437 byte in `ch`
    kEnter,
    kBackspace,
    kTab,
    kEscape,   // a lone Escape key
    kRefused,  // a character code page 437 cannot hold
    kOther,    // cursor and function keys, other control keys: never part of an answer
  };
  Kind kind = Kind::kOther;
  std::uint8_t ch = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

// Decodes a byte stream piece by piece; a sequence cut between two reads is completed
// by the next. A lone ESC is a key only once `Flush` says no more bytes followed it.
class KeyDecoder {
 public:
  explicit KeyDecoder(Charset charset) : charset_(charset) {}
  // Appends the keys completed by `bytes` to `keys`.
  void Feed(std::string_view bytes, std::vector<Key>& keys);
  // Bytes are waiting for the rest of a sequence.
  bool Pending() const { return !pending_.empty(); }
  // No more bytes came in time: what is waiting counts as typed on its own.
  void Flush(std::vector<Key>& keys);

 private:
  Charset charset_;
  std::string pending_;
  bool after_cr_ = false;
};

}  // namespace talwick
