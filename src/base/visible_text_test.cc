#include "base/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace talwick {
namespace {

TEST(VisibleTextTest, ShowsEveryControlCharacterAsAnEscape) {
  struct Case {
    std::string text;
    TextBytes bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"1:234/5\tNNNN", TextBytes::kUtf8, "1:234/5\tNNNN"},        // a tab is shown as it is
      {"\x1b]0;owned\x07", TextBytes::kUtf8, "\\e]0;owned\\x07"},  // OSC: a new title
      {"\x1b[2J", TextBytes::kUtf8, "\\e[2J"},                     // CSI: clear the screen
      {std::string("a\0b", 3), TextBytes::kUtf8, "a\\x00b"},
      {"a\rb\nc\x7f", TextBytes::kUtf8, "a\\x0db\\x0ac\\x7f"},
      {"\xC2\x9B"
       "2J",
       TextBytes::kUtf8, "\\xc2\\x9b2J"},  // U+009B, CSI in UTF-8
      {"\x9b"
       "2J",
       TextBytes::kUtf8, "\\x9b2J"},  // a byte of no character
      {"\xC3\xA9 \xC2\xA0 \xE2\x99\xAA", TextBytes::kUtf8, "\xC3\xA9 \xC2\xA0 \xE2\x99\xAA"},
      {"\xE9\xC3", TextBytes::kUtf8, "\\xe9\\xc3"},  // Latin-1 bytes, a cut sequence
      {"\xE9\x9B\xFF", TextBytes::kSingleByte, "\xE9\\x9b\xFF"},
      {"a\\e", TextBytes::kUtf8, "a\\\\e"},  // so that "\e" always means ESC
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(VisibleText(c.text, c.bytes), c.shown);
    // A doubled backslash is no control character.
    std::string escapes = c.shown;
    for (size_t at; (at = escapes.find("\\\\")) != std::string::npos;) escapes.erase(at, 2);
    EXPECT_EQ(HoldsControl(c.text, c.bytes), escapes.find('\\') != std::string::npos);
  }
}

}  // namespace
}  // namespace talwick
