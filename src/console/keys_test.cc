#include "console/keys.h"

#include <gtest/gtest.h>

namespace talwick {
namespace {

using Kind = Key::Kind;

std::vector<Key> Decode(Charset charset, std::initializer_list<std::string_view> reads,
                        bool flush = true) {
  KeyDecoder decoder(charset);
  std::vector<Key> keys;
  for (std::string_view bytes : reads) decoder.Feed(bytes, keys);
  if (flush) decoder.Flush(keys);
  return keys;
}

Key Char(std::uint8_t ch) { return Key{Kind::kCharacter, ch}; }
Key Of(Kind kind) { return Key{kind, 0}; }

TEST(KeyDecoderTest, Utf8Keys) {
  struct Case {
    std::initializer_list<std::string_view> reads;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {{"a1 "}, {Char('a'), Char('1'), Char(' ')}},
      {{"\xc3\xa9"}, {Char(0x82)}},              // é
      {{"\xc3", "\xa9"}, {Char(0x82)}},          // split between reads
      {{"\xe2\x96\x88"}, {Char(0xDB)}},          // full block
      {{"\xe2\x82\xac"}, {Of(Kind::kRefused)}},  // € has no code page 437 form
      {{"\xff"
        "a"},
       {Of(Kind::kRefused), Char('a')}},
      {{"\xc0\xaf"}, {Of(Kind::kRefused), Of(Kind::kRefused)}},  // overlong
      {{"\r\n"}, {Of(Kind::kEnter)}},
      {{"\r", "\n"}, {Of(Kind::kEnter)}},
      {{"\r\r"}, {Of(Kind::kEnter), Of(Kind::kEnter)}},
      {{"\n"}, {Of(Kind::kEnter)}},
      {{"\x7f\x08"}, {Of(Kind::kBackspace), Of(Kind::kBackspace)}},
      {{"\x1b[A\x1b[1;5C\x1bOP\x1b[15~x"},
       {Of(Kind::kOther), Of(Kind::kOther), Of(Kind::kOther), Of(Kind::kOther), Char('x')}},
      {{"\x1b["}, {Of(Kind::kOther)}},  // cut off and never completed
      {{"\x1b"}, {Of(Kind::kEscape)}},
      {{"\x03\x01"}, {Of(Kind::kOther), Of(Kind::kOther)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(Charset::kUtf8, c.reads), c.keys) << *c.reads.begin();
  }
}

TEST(KeyDecoderTest, LoneEscapeWaitsForFlush) {
  KeyDecoder decoder(Charset::kUtf8);
  std::vector<Key> keys;
  decoder.Feed("\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("[B", keys);
  EXPECT_EQ(keys, std::vector<Key>{Of(Kind::kOther)});
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoderTest, Cp437BytesAreTheirOwnCharacters) {
  EXPECT_EQ(Decode(Charset::kCp437, {"\x82\xdb"
                                     "a\r"}),
            (std::vector<Key>{Char(0x82), Char(0xDB), Char('a'), Of(Kind::kEnter)}));
}

}  // namespace
}  // namespace talwick
