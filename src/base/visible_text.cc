#include "base/visible_text.h"

namespace talwick {
namespace {

bool IsC0OrDel(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }
bool IsC1(unsigned char c) { return c >= 0x80 && c <= 0x9F; }

// The length of the UTF-8 character at the start of `text`, or 0 when no character
// starts there (a stray continuation byte, a cut or overlong sequence).
size_t Utf8Width(std::string_view text) {
  auto lead = static_cast<unsigned char>(text[0]);
  size_t width = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (width == 0 || text.size() < width) return 0;
  for (size_t i = 1; i < width; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  auto second = static_cast<unsigned char>(text[1]);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F) || (lead == 0xED && second > 0x9F)) {
    return 0;
  }
  return width;
}

void AppendEscape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (c == 0x1B) {
    out += "\\e";
    return;
  }
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

// Calls `plain(piece)` for each run of bytes shown as they are and `control(piece)` for
// each control character.
template <typename Plain, typename Control>
void Walk(std::string_view text, TextBytes bytes, Plain plain, Control control) {
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    size_t width = 1;
    bool is_control = IsC0OrDel(c);
    if (c >= 0x80) {
      if (bytes == TextBytes::kSingleByte) {
        is_control = IsC1(c);
      } else {
        width = Utf8Width(text.substr(i));
        // U+0080 to U+009F are C2 80 to C2 9F; a byte of no character is shown as it is
        // not, lest a terminal take it for C1.
        is_control = width == 0 || (c == 0xC2 && IsC1(static_cast<unsigned char>(text[i + 1])));
        if (width == 0) width = 1;
      }
    }
    if (is_control) {
      control(text.substr(i, width));
    } else {
      plain(text.substr(i, width));
    }
    i += width;
  }
}

}  // namespace

std::string VisibleText(std::string_view text, TextBytes bytes) {
  std::string out;
  out.reserve(text.size());
  Walk(
      text, bytes,
      [&](std::string_view piece) {
        if (piece == "\\") {
          out += "\\\\";
        } else {
          out += piece;
        }
      },
      [&](std::string_view piece) {
        for (char c : piece) AppendEscape(out, static_cast<unsigned char>(c));
      });
  return out;
}

bool HoldsControl(std::string_view text, TextBytes bytes) {
  bool found = false;
  Walk(
      text, bytes, [](std::string_view) {}, [&](std::string_view) { found = true; });
  return found;
}

}  // namespace talwick
