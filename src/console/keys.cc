#include "console/keys.h"

#include <algorithm>

#include "console/cp437.h"

namespace talwick {
namespace {

constexpr unsigned char kEsc = 0x1B;

KeyPress Of(Key::Kind kind, std::uint8_t ch = 0) { return KeyPress{Key{kind, ch}}; }
KeyPress Other(OtherKey other, std::uint8_t code = 0) {
  return KeyPress{Key{Key::Kind::kOther, 0}, other, code};
}

// The cursor key a finished CSI or SS3 sequence stands for: its final byte, and for the
// ~ keys the number before it.
OtherKey CursorKey(std::string_view params, char final_byte) {
  switch (final_byte) {
    case 'A':
      return OtherKey::kUp;
    case 'B':
      return OtherKey::kDown;
    case 'C':
      return OtherKey::kRight;
    case 'D':
      return OtherKey::kLeft;
    case 'H':
      return OtherKey::kHome;
    case 'F':
      return OtherKey::kEnd;
    case '~':
      if (params == "1" || params == "7") return OtherKey::kHome;
      if (params == "4" || params == "8") return OtherKey::kEnd;
      if (params == "5") return OtherKey::kPageUp;
      if (params == "6") return OtherKey::kPageDown;
      return OtherKey::kUnnamed;
    default:
      return OtherKey::kUnnamed;
  }
}

// The key of a whole escape sequence, `length` bytes of it as EscapeLength measured.
KeyPress EscapeKey(std::string_view sequence) {
  unsigned char second = sequence[1];
  unsigned char last = sequence.back();
  if (second == '[') {
    if (sequence.size() < 3 || last < 0x40 || last > 0x7E) return Other(OtherKey::kUnnamed);
    return Other(CursorKey(sequence.substr(2, sequence.size() - 3), static_cast<char>(last)));
  }
  if (second == 'O') return Other(CursorKey({}, static_cast<char>(last)));
  return Other(OtherKey::kAlt, second);
}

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

bool IsReportByte(char c) { return (c >= '0' && c <= '9') || c == ';'; }

// The start of a cursor position report, far enough to tell it from a key: ESC [ and
// a digit, then only digits and semicolons.
bool IsCutReport(std::string_view s) {
  if (s.size() < 3 || s[0] != kEsc || s[1] != '[' || s[2] < '0' || s[2] > '9') return false;
  for (char c : s.substr(3)) {
    if (!IsReportByte(c)) return false;
  }
  return true;
}

}  // namespace

std::optional<int> CursorReportColumn(std::string_view sequence) {
  if (sequence.size() < 6 || sequence.substr(0, 2) != "\x1b[" || sequence.back() != 'R') {
    return std::nullopt;
  }
  std::string_view params = sequence.substr(2, sequence.size() - 3);
  size_t semicolon = params.find(';');
  if (semicolon == std::string_view::npos || semicolon == 0 || semicolon + 1 == params.size()) {
    return std::nullopt;
  }
  int column = 0;
  for (size_t i = 0; i < params.size(); ++i) {
    char c = params[i];
    if (i == semicolon) continue;
    if (c < '0' || c > '9') return std::nullopt;
    if (i > semicolon) column = std::min(column * 10 + (c - '0'), 100000);
  }
  return column;
}

std::optional<CursorReport> FindCursorReport(std::string_view bytes) {
  for (size_t i = bytes.find('\x1b'); i != std::string_view::npos; i = bytes.find('\x1b', i + 1)) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') continue;
    size_t end = i + 2;
    while (end < bytes.size() && IsReportByte(bytes[end])) ++end;
    if (end == bytes.size()) return std::nullopt;  // its rest has not come yet
    std::string_view sequence = bytes.substr(i, end + 1 - i);
    if (auto column = CursorReportColumn(sequence)) {
      return CursorReport{i, sequence.size(), *column};
    }
  }
  return std::nullopt;
}

bool CutCursorReport::Begin(std::string_view flushed) {
  if (!IsCutReport(flushed)) return false;
  start_ = flushed;
  return true;
}

size_t CutCursorReport::Finish(std::string_view bytes, std::optional<int>& column) {
  if (start_.empty()) return 0;
  size_t n = 0;
  while (n < bytes.size() && IsReportByte(bytes[n])) ++n;
  start_.append(bytes.substr(0, n));
  if (n < bytes.size()) {
    if (bytes[n] == 'R') {
      ++n;
      start_ += 'R';
      column = CursorReportColumn(start_);
    }
    start_.clear();
  }
  return n;
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<KeyPress>& keys) {
  pending_.append(bytes);
  std::string_view s = pending_;
  size_t used = cut_report_.Finish(s, report_column_);
  while (used < s.size()) {
    std::string_view rest = s.substr(used);
    unsigned char c = rest[0];
    if (c == kEsc) {
      size_t length = EscapeLength(rest);
      if (length == 0) break;  // wait for the rest, or for Flush
      if (auto column = CursorReportColumn(rest.substr(0, length))) {
        report_column_ = column;
      } else {
        keys.push_back(EscapeKey(rest.substr(0, length)));
      }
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
      keys.push_back(Other(OtherKey::kControl, c));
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

void KeyDecoder::Flush(std::vector<KeyPress>& keys) {
  if (pending_.empty()) return;
  std::string rest;
  rest.swap(pending_);
  if (cut_report_.Begin(rest)) return;  // no key: the rest of the report follows
  if (static_cast<unsigned char>(rest[0]) == kEsc) {
    keys.push_back(rest.size() == 1 ? Of(Key::Kind::kEscape) : Other(OtherKey::kUnnamed));
  } else {
    keys.push_back(Of(Key::Kind::kRefused));  // a UTF-8 character cut short
  }
}

namespace {

void KeysOf(const std::vector<KeyPress>& presses, std::vector<Key>& keys) {
  for (const KeyPress& press : presses) keys.push_back(press.key);
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::vector<Key>& keys) {
  std::vector<KeyPress> presses;
  Feed(bytes, presses);
  KeysOf(presses, keys);
}

void KeyDecoder::Flush(std::vector<Key>& keys) {
  std::vector<KeyPress> presses;
  Flush(presses);
  KeysOf(presses, keys);
}

bool ReadKeys(Terminal& terminal, KeyDecoder& decoder, int timeout_ms,
              std::vector<KeyPress>& keys) {
  bool pending = decoder.Pending();
  std::string bytes = terminal.Read(pending ? kEscapeWaitMs : timeout_ms);
  if (!bytes.empty()) {
    decoder.Feed(bytes, keys);
  } else if (pending) {
    decoder.Flush(keys);  // nothing followed: typed on its own (a lone Escape)
  }
  return !bytes.empty() || pending;
}

bool ReadKeys(Terminal& terminal, KeyDecoder& decoder, int timeout_ms, std::vector<Key>& keys) {
  std::vector<KeyPress> presses;
  bool read = ReadKeys(terminal, decoder, timeout_ms, presses);
  KeysOf(presses, keys);
  return read;
}

std::optional<int> KeyDecoder::TakeCursorReport() {
  std::optional<int> column = report_column_;
  report_column_.reset();
  return column;
}

}  // namespace talwick
