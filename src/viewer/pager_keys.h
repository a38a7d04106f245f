// The keys the viewer knows, decoded from what the terminal sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/charset.h"
#include "console/keys.h"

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
    kInterrupt,  // Ctrl-C, taken as a key: it cancels a search
    kRedraw,     // Ctrl-L
    kOther,      // anything else: no meaning to the viewer
  };
  Kind kind = Kind::kOther;
  std::uint8_t ch = 0;
  friend bool operator==(const PagerKey&, const PagerKey&) = default;
};

// Decodes piece by piece: a sequence cut between two reads is completed by the next.
// A lone ESC is the Escape key only once `Flush` says nothing followed it in time.
class PagerKeyReader {
 public:
  explicit PagerKeyReader(Charset charset) : charset_(charset) {}
  void SetCharset(Charset charset) { charset_ = charset; }
  void Feed(std::string_view bytes, std::vector<PagerKey>& keys);
  bool Pending() const { return !pending_.empty(); }
  void Flush(std::vector<PagerKey>& keys);
  // The column of the last cursor position report seen (the terminal's answer to the
  // character set question, never a key), once.
  std::optional<int> TakeCursorReport() { return std::exchange(report_column_, std::nullopt); }

 private:
  // Decodes one key from the front of pending_; false when more bytes are needed.
  bool DecodeOne(std::vector<PagerKey>& keys);
  Charset charset_;
  std::string pending_;
  CutCursorReport cut_report_;
  std::optional<int> report_column_;
};

}  // namespace talwick
