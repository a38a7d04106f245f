#include "shell/locale_text.h"

#include <gtest/gtest.h>

namespace talwick {
namespace {

// Code page 437: 0x81 is u with diaeresis, 0xB0 a light shade, 0x01 the smiling face.
constexpr std::string_view kPcBytes = "1:2/3 \x81\xB0\x01";

TEST(LocaleTextTest, FromCodePage437IntoEachKindOfSet) {
  struct Case {
    std::string_view charset;
    std::string_view shown;
  };
  const Case cases[] = {
      {"", "1:2/3 \xC3\xBC\xE2\x96\x91\xE2\x98\xBA"},  // no set named: UTF-8
      {"UTF-8", "1:2/3 \xC3\xBC\xE2\x96\x91\xE2\x98\xBA"},
      {"utf8", "1:2/3 \xC3\xBC\xE2\x96\x91\xE2\x98\xBA"},
      {"IBM437", kPcBytes},  // the bytes as they are
      {"cp437", kPcBytes},
      {"ISO-8859-1", "1:2/3 \xFC??"},  // what Latin-1 lacks is a question mark
      {"no-such-set", "1:2/3 \xC3\xBC\xE2\x96\x91\xE2\x98\xBA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    LocaleText locale(c.charset);
    EXPECT_EQ(locale.FromCp437(kPcBytes), c.shown);
    // Whatever the set can show comes back as the same bytes.
    if (c.shown.find('?') == std::string_view::npos) {
      EXPECT_EQ(locale.ToCp437(c.shown), kPcBytes);
    }
  }
}

TEST(LocaleTextTest, IntoCodePage437) {
  struct Case {
    std::string_view charset;
    std::string_view text;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"UTF-8", "1:234/5", "1:234/5"},         {"UTF-8", "f\xC3\xBC", "f\x81"},
      {"UTF-8", "\xE2\x82\xAC", std::nullopt},  // the euro sign: not in code page 437
      {"UTF-8", "\xC3", std::nullopt},          // cut off
      {"UTF-8", "\xFC", std::nullopt},          // Latin-1, not UTF-8
      {"UTF-8", "a\tb", std::nullopt},          // a control character is none
      {"ISO-8859-1", "f\xFC", "f\x81"},        {"CP437", "\xFC\x01", "\xFC\x01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocaleText(c.charset).ToCp437(c.text), c.bytes) << c.charset << " " << c.text;
  }
}

}  // namespace
}  // namespace talwick
