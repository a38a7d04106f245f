// Turns the bytes a terminal sends into key presses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/charset.h"
#include "console/terminal.h"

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

// Which key one of kind kOther was, for a program that tells those keys apart.
enum class OtherKey : std::uint8_t {
  kUnnamed,  // a function key, a sequence broken off, a character cut short
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kControl,  // a control byte, in `code`
  kAlt,      // ESC and a byte (Alt held, or Escape and a key typed at once), the byte in `code`
};

// A key and, when it is of kind kOther, which one.
struct KeyPress {
  Key key;
  OtherKey other = OtherKey::kUnnamed;
  std::uint8_t code = 0;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// How long the rest of an escape sequence may take before what came counts as typed on
// its own (a lone ESC as the Escape key).
inline constexpr int kEscapeWaitMs = 40;

// The column of a cursor position report, ESC [ row ; col R, that is the whole of
// `sequence`; nullopt for anything else.
std::optional<int> CursorReportColumn(std::string_view sequence);

struct CursorReport {
  size_t start = 0;  // where it stands in the bytes searched
  size_t length = 0;
  int column = 0;
};
// The first complete cursor position report among `bytes`.
std::optional<CursorReport> FindCursorReport(std::string_view bytes);

// A cursor position report cut in two by a pause longer than the wait for the rest of a
// sequence: its start was flushed, and its digits, semicolons and final R follow. None of
// it is a key.
class CutCursorReport {
 public:
  // Whether `flushed`, what waited when the pause ran out, is the start of a report; it
  // is kept then, for what follows to finish.
  bool Begin(std::string_view flushed);
  // How many bytes at the front of `bytes` belong to the report begun (none when there
  // is none); once its R has come, its column goes to `column`.
  size_t Finish(std::string_view bytes, std::optional<int>& column);

 private:
  std::string start_;
};

// Decodes a byte stream piece by piece; a sequence cut between two reads is completed
// by the next. A lone ESC is a key only once `Flush` says no more bytes followed it.
// A cursor position report is the terminal answering the character set question, never
// a key, whenever it comes: it is taken out of the stream and kept for
// `TakeCursorReport`, even when it is cut in two by a pause longer than the wait for
// the rest of a sequence.
class KeyDecoder {
 public:
  explicit KeyDecoder(Charset charset) : charset_(charset) {}
  void SetCharset(Charset charset) { charset_ = charset; }
  // Appends the keys completed by `bytes` to `keys`.
  void Feed(std::string_view bytes, std::vector<Key>& keys);
  void Feed(std::string_view bytes, std::vector<KeyPress>& keys);
  // Bytes are waiting for the rest of a sequence.
  bool Pending() const { return !pending_.empty(); }
  // No more bytes came in time: what is waiting counts as typed on its own.
  void Flush(std::vector<Key>& keys);
  void Flush(std::vector<KeyPress>& keys);
  // The column of the last cursor position report seen, once.
  std::optional<int> TakeCursorReport();

 private:
  Charset charset_;
  std::string pending_;
  bool after_cr_ = false;
  CutCursorReport cut_report_;
  std::optional<int> report_column_;
};

// Reads `terminal` once into `decoder`, waiting at most `timeout_ms` (negative: for ever)
// for bytes; while a sequence waits for its rest, only kEscapeWaitMs, after which it
// counts as typed on its own. Appends the keys completed. False when the wait ran out
// with nothing come and nothing waiting to be completed.
bool ReadKeys(Terminal& terminal, KeyDecoder& decoder, int timeout_ms, std::vector<Key>& keys);
bool ReadKeys(Terminal& terminal, KeyDecoder& decoder, int timeout_ms, std::vector<KeyPress>& keys);

}  // namespace talwick
