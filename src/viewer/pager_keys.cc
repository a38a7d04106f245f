#include "viewer/pager_keys.h"

#include "console/cp437.h"
#include "console/keys.h"

namespace talwick {
namespace {

using Kind = PagerKey::Kind;

// The key of a finished CSI sequence: its parameter text and final byte. An SS3
// sequence (ESC O and a letter) is one without parameters.
Kind CsiKey(std::string_view params, char final_byte) {
  switch (final_byte) {
    case 'A':
      return Kind::kUp;
    case 'B':
      return Kind::kDown;
    case 'C':
      return Kind::kRight;
    case 'D':
      return Kind::kLeft;
    case 'H':
      return Kind::kHome;
    case 'F':
      return Kind::kEnd;
    case '~':
      if (params == "1" || params == "7") return Kind::kHome;
      if (params == "4" || params == "8") return Kind::kEnd;
      if (params == "5") return Kind::kPageUp;
      if (params == "6") return Kind::kPageDown;
      return Kind::kOther;
    default:
      return Kind::kOther;
  }
}

}  // namespace

void PagerKeyReader::Feed(std::string_view bytes, std::vector<PagerKey>& keys) {
  pending_.append(bytes);
  pending_.erase(0, cut_report_.Finish(pending_, report_column_));
  while (!pending_.empty() && DecodeOne(keys)) {
  }
}

void PagerKeyReader::Flush(std::vector<PagerKey>& keys) {
  if (pending_.empty()) return;
  // The start of a late cursor report is no key: its rest follows.
  if (!cut_report_.Begin(pending_)) {
    keys.push_back({pending_ == "\x1b" ? Kind::kEscape : Kind::kOther, 0});
  }
  pending_.clear();
}

bool PagerKeyReader::DecodeOne(std::vector<PagerKey>& keys) {
  unsigned char first = static_cast<unsigned char>(pending_[0]);
  size_t used = 1;
  PagerKey key;
  if (first == 0x1B) {
    if (pending_.size() < 2) return false;
    if (pending_[1] == '[') {
      size_t end = 2;
      while (end < pending_.size() && (pending_[end] < 0x40 || pending_[end] > 0x7E)) ++end;
      if (end == pending_.size()) return false;
      used = end + 1;
      // The terminal's answer to the character set question, come late: no key.
      if (std::optional<int> column =
              CursorReportColumn(std::string_view(pending_).substr(0, used))) {
        report_column_ = column;
        pending_.erase(0, used);
        return true;
      }
      key.kind = CsiKey(std::string_view(pending_).substr(2, end - 2), pending_[end]);
    } else if (pending_[1] == 'O') {
      if (pending_.size() < 3) return false;
      key.kind = CsiKey({}, pending_[2]);
      used = 3;
    } else {
      // ESC before another key (Alt held, or two keys quickly): the Escape key alone.
      key.kind = Kind::kEscape;
    }
  } else if (first == '\r' || first == '\n') {
    key.kind = Kind::kEnter;
  } else if (first == 0x7F || first == 0x08) {
    key.kind = Kind::kBackspace;
  } else if (first == 0x03) {
    key.kind = Kind::kInterrupt;
  } else if (first == 0x0C) {
    key.kind = Kind::kRedraw;
  } else if (first >= 0x20 && first < 0x7F) {
    key = {Kind::kCharacter, first};
  } else if (first >= 0x80 && charset_ == Charset::kCp437) {
    key = {Kind::kCharacter, first};
  } else if (first >= 0x80) {
    char32_t code = 0;
    int length = Utf8Length(pending_, code);
    if (length == 0) return false;
    // A broken sequence is one byte of no meaning: the next starts afresh.
    if (length > 0) {
      used = static_cast<size_t>(length);
      if (std::optional<std::uint8_t> byte = UnicodeToCp437(code)) key = {Kind::kCharacter, *byte};
    }
  }
  keys.push_back(key);
  pending_.erase(0, used);
  return true;
}

}  // namespace talwick
