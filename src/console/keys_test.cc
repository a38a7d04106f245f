/*
 * Checks how KeyDecoder turns terminal bytes into keys. Bytes go in through Feed in pieces,
 * finished keys are appended to a vector, and Flush stands for the wait running out, which settles
 * a sequence still held back. Decode wraps these steps for tests that compare only the resulting
 * keys; tests that look at the decoder itself drive it directly. Cursor reports come out through
 * TakeCursorReport instead of the key vector.
 */
#include "console/keys.h"

#include <gtest/gtest.h>

#include <optional>

namespace talwick {
namespace {

using Kind = Key::Kind;

// Runs one fresh decoder over the reads in order, so a character or sequence split between two
// reads is carried over. With flush false, input still incomplete at the end stays out of the
// result.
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
  // A valid character that code page 437 lacks is refused once, whereas each byte of the overlong
  // pair is refused on its own. A line feed right after a carriage return belongs to the same
  // Enter, even when it comes in the next read.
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

// An Escape byte alone may be the key or the start of a sequence, so Feed must hold it back until
// more bytes or a Flush decide. Here [B completes a cursor key, which gives one kOther and no
// Escape.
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

// The terminal's answer to the character set question is never a key, whenever it comes
// and however it is cut; the keys around it stay, in order.
TEST(KeyDecoderTest, CursorReportIsTakenOutOfTheKeys) {
  struct Case {
    const char* name;
    std::vector<std::string_view> reads;  // "" between reads: the wait ran out (a Flush)
    std::vector<Key> keys;
    std::optional<int> column;
  };
  // A flush after ESC [1;2 gives no key, whether the R or some other key comes next. A flush after
  // a lone ESC does give Escape, and 1;2R then reads as four plain characters.
  const Case cases[] = {
      {"alone", {"\x1b[1;2R"}, {}, 2},
      {"between keys", {"a\x1b[12;3Rb\r"}, {Char('a'), Char('b'), Of(Kind::kEnter)}, 3},
      {"split between reads", {"x\x1b[1", ";3", "Ry"}, {Char('x'), Char('y')}, 3},
      {"cut by a pause after its start", {"q\x1b[24", "", ";80R", "z"}, {Char('q'), Char('z')}, 80},
      {"cut by a pause before its R", {"\x1b[1;2", "", "R "}, {Char(' ')}, 2},
      {"cut, then a key instead of the rest", {"\x1b[1;2", "", "k"}, {Char('k')}, std::nullopt},
      {"a cursor key is still a key",
       {"\x1b[A\x1b[1;5C"},
       {Of(Kind::kOther), Of(Kind::kOther)},
       std::nullopt},
      {"no column is no report",
       {"\x1b[1R\x1b[;2R"},
       {Of(Kind::kOther), Of(Kind::kOther)},
       std::nullopt},
      {"a lone Escape stays a key",
       {"\x1b", "", "1;2R"},
       {Of(Kind::kEscape), Char('1'), Char(';'), Char('2'), Char('R')},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Charset charset : {Charset::kUtf8, Charset::kCp437}) {
      KeyDecoder decoder(charset);
      std::vector<Key> keys;
      for (std::string_view bytes : c.reads) {
        if (bytes.empty()) {
          decoder.Flush(keys);
        } else {
          decoder.Feed(bytes, keys);
        }
      }
      // Settles whatever the last read left incomplete, so a held sequence cannot go unnoticed in
      // the comparison.
      decoder.Flush(keys);
      EXPECT_EQ(keys, c.keys);
      EXPECT_EQ(decoder.TakeCursorReport(), c.column);
      // The first take must clear the report, so the second finds none even where a column was
      // expected.
      EXPECT_EQ(decoder.TakeCursorReport(), std::nullopt) << "taken once";
    }
  }
}

}  // namespace
}  // namespace talwick
