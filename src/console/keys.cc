#include "console/keys.h"

#include "console/cp437.h"

namespace talwick {
namespace {

constexpr unsigned char kEsc = 0x1B;

Key Of(Key::Kind kind, std::uint8_t ch = 0) { return Key{kind, ch}; }

// Length of the escape sequence at the start of `s`, 0 when it is not complete yet.
size_t EscapeLength(std::string_view s) {
  if (s.size() < 2) return 0;
  unsigned char second = s[1];
  if (second == '[') {
    // CSI: parameter and intermediate bytes, then one final byte 0x40-0x7E.
    for (size_t i = 2; i < s.size(); ++i) {
      unsigned char c = s[i];
      if (c >= 0x40 && c <= 0x7E) return i + 1;
      if (c < 0x20 || c > 0x3F) return i;  // broken off: what came so far is the sequence
    }
    return 0;
  }
  if (second == 'O') return s.size() >= 3 ? 3 : 0;  // SS3: F1-F4, keypad
  return 2;                                         // Alt with a key
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::vector<Key>& keys) {
  pending_.append(bytes);
  std::string_view s = pending_;
  size_t used = 0;
  while (used < s.size()) {
    std::string_view rest = s.substr(used);
    unsigned char c = rest[0];
    if (c == kEsc) {
      size_t length = EscapeLength(rest);
      if (length == 0) break;  // wait for the rest, or for Flush
      keys.push_back(Of(Key::Kind::kOther));
      used += length;
      continue;
    }
    if (c == '\r' || c == '\n') {
      // CR LF from a paste or a terminal that maps Enter is one Enter.
      if (!(c == '\n' && after_cr_)) keys.push_back(Of(Key::Kind::kEnter));
      after_cr_ = (c == '\r');
      ++used;
      continue;
    }
    after_cr_ = false;
    if (c == 0x7F || c == 0x08) {
      keys.push_back(Of(Key::Kind::kBackspace));
    } else if (c == '\t') {
      keys.push_back(Of(Key::Kind::kTab));
    } else if (c < 0x20) {
      keys.push_back(Of(Key::Kind::kOther));
    } else if (c < 0x80 || charset_ == Charset::kCp437) {
      keys.push_back(Of(Key::Kind::kCharacter, c));
    } else {
      char32_t code = 0;
      int length = Utf8Length(rest, code);
      if (length == 0) break;
      if (length < 0) {
        keys.push_back(Of(Key::Kind::kRefused));
        ++used;
        continue;
      }
      auto byte = UnicodeToCp437(code);
      keys.push_back(byte ? Of(Key::Kind::kCharacter, *byte) : Of(Key::Kind::kRefused));
      used += length;
      continue;
    }
    ++used;
  }
  pending_.erase(0, used);
}

void KeyDecoder::Flush(std::vector<Key>& keys) {
  if (pending_.empty()) return;
  std::string rest;
  rest.swap(pending_);
  if (static_cast<unsigned char>(rest[0]) == kEsc) {
    keys.push_back(Of(rest.size() == 1 ? Key::Kind::kEscape : Key::Kind::kOther));
  } else {
    keys.push_back(Of(Key::Kind::kRefused));  // a UTF-8 character cut short
  }
}

}  // namespace talwick
