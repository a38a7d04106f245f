#include "viewer/pager_keys.h"

#include <gtest/gtest.h>

#include "console/fake_terminal.h"

namespace talwick {
namespace {

using Kind = PagerKey::Kind;

std::vector<PagerKey> Decode(std::string_view bytes, Charset charset = Charset::kUtf8) {
  PagerKeyReader reader(charset);
  std::vector<PagerKey> keys;
  reader.Feed(bytes, keys);
  reader.Flush(keys);
  return keys;
}

TEST(PagerKeyReaderTest, DecodesTheKeysTerminalsSend) {
  struct Case {
    const char* bytes;
    Kind kind;
  };
  const Case cases[] = {
      {"\x1b[A", Kind::kUp},    {"\x1bOA", Kind::kUp},      {"\x1b[B", Kind::kDown},
      {"\x1bOB", Kind::kDown},  {"\x1b[5~", Kind::kPageUp}, {"\x1b[6~", Kind::kPageDown},
      {"\x1b[H", Kind::kHome},  {"\x1b[1~", Kind::kHome},   {"\x1b[7~", Kind::kHome},
      {"\x1bOH", Kind::kHome},  {"\x1b[F", Kind::kEnd},     {"\x1b[4~", Kind::kEnd},
      {"\x1b[8~", Kind::kEnd},  {"\x1bOF", Kind::kEnd},     {"\r", Kind::kEnter},
      {"\n", Kind::kEnter},     {"\x7f", Kind::kBackspace}, {"\x08", Kind::kBackspace},
      {"\x1b", Kind::kEscape},  {"\x1b[1;5A", Kind::kUp},   {"\x1b[2~", Kind::kOther},
      {"\x1b[C", Kind::kRight}, {"\x1bOC", Kind::kRight},   {"\x1b[D", Kind::kLeft},
      {"\x1bOD", Kind::kLeft},  {"\x03", Kind::kInterrupt}, {"\x0c", Kind::kRedraw},
      {"\x1b[", Kind::kOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), (std::vector<PagerKey>{{c.kind, 0}}))
        << testing::PrintToString(std::string(c.bytes));
  }
}

TEST(PagerKeyReaderTest, ACursorReportIsNoKey) {
  EXPECT_EQ(Decode("q\x1b[1;3R\x1b[6~"),
            (std::vector<PagerKey>{{Kind::kCharacter, 'q'}, {Kind::kPageDown, 0}}));
  // Its column is kept for the one who asked.
  PagerKeyReader reader(Charset::kUtf8);
  std::vector<PagerKey> keys;
  reader.Feed("\x1b[1;3Rj", keys);
  EXPECT_EQ(reader.TakeCursorReport(), 3);
  EXPECT_EQ(reader.TakeCursorReport(), std::nullopt);
  EXPECT_EQ(keys, (std::vector<PagerKey>{{Kind::kCharacter, 'j'}}));
}

// A late answer cut in two by a pause longer than the wait for the rest of a sequence
// is still no key: its digits would otherwise count before the next command.
TEST(PagerKeyReaderTest, ACursorReportCutByAPauseIsNoKeyEither) {
  struct Case {
    const char* name;
    std::vector<std::string_view> reads;  // "" between reads: the wait ran out (a Flush)
    std::vector<PagerKey> keys;
    std::optional<int> column;
  };
  const PagerKey j{Kind::kCharacter, 'j'};
  const Case cases[] = {
      {"cut after its start", {"\x1b[24", "", ";80R", "j"}, {j}, 80},
      {"cut before its R", {"\x1b[1;2", "", "Rj"}, {j}, 2},
      {"cut, then a key instead of the rest", {"\x1b[1;2", "", "j"}, {j}, std::nullopt},
      {"a lone Escape stays a key",
       {"\x1b", "", "5j"},
       {{Kind::kEscape, 0}, {Kind::kCharacter, '5'}, j},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagerKeyReader reader(Charset::kUtf8);
    std::vector<PagerKey> keys;
    for (std::string_view bytes : c.reads) {
      if (bytes.empty()) {
        reader.Flush(keys);
      } else {
        reader.Feed(bytes, keys);
      }
    }
    reader.Flush(keys);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(reader.TakeCursorReport(), c.column);
  }
}

TEST(PagerKeyReaderTest, CharactersComeAsCodePage437) {
  EXPECT_EQ(Decode("q/n"),
            (std::vector<PagerKey>{
                {Kind::kCharacter, 'q'}, {Kind::kCharacter, '/'}, {Kind::kCharacter, 'n'}}));
  // "é" in UTF-8 is byte 0x82; on a code page 437 terminal the byte itself.
  EXPECT_EQ(Decode("\xC3\xA9"), (std::vector<PagerKey>{{Kind::kCharacter, 0x82}}));
  EXPECT_EQ(Decode("\x82", Charset::kCp437), (std::vector<PagerKey>{{Kind::kCharacter, 0x82}}));
  // A character code page 437 lacks, and a broken sequence followed by a plain letter.
  EXPECT_EQ(Decode("\xE2\x82\xAC"), (std::vector<PagerKey>{{Kind::kOther, 0}}));
  EXPECT_EQ(Decode("\xC3x"), (std::vector<PagerKey>{{Kind::kOther, 0}, {Kind::kCharacter, 'x'}}));
  // An overlong form of "A" is no letter, byte by byte.
  EXPECT_EQ(Decode("\xE0\x81\x81"), (std::vector<PagerKey>(3, {Kind::kOther, 0})));
}

TEST(PagerKeyReaderTest, SequenceSplitBetweenReadsIsOneKey) {
  PagerKeyReader reader(Charset::kUtf8);
  std::vector<PagerKey> keys;
  reader.Feed("\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(reader.Pending());
  reader.Feed("[", keys);
  reader.Feed("6~q", keys);
  EXPECT_EQ(keys, (std::vector<PagerKey>{{Kind::kPageDown, 0}, {Kind::kCharacter, 'q'}}));
  EXPECT_FALSE(reader.Pending());
}

// The viewer reads by the console's rules: the same bytes make the same keys.
TEST(PagerKeyReaderTest, DecodesAsTheConsoleDoes) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::vector<PagerKey> keys;
  };
  const PagerKey enter{Kind::kEnter, 0};
  const Case cases[] = {
      {"CR LF is one Enter", "\r\n", {enter}},
      {"CR CR is two", "\r\r", {enter, enter}},
      {"ESC and a letter at once is one key",
       "\x1bvq",
       {{Kind::kAlt, 'v'}, {Kind::kCharacter, 'q'}}},
      {"a control byte breaks a sequence off",
       "\x1b[\x01"
       "A",
       {{Kind::kOther, 0}, {Kind::kControl, 0x01}, {Kind::kCharacter, 'A'}}},
      {"control keys keep their byte",
       "\x06\x02\x16\t",
       {{Kind::kControl, 0x06},
        {Kind::kControl, 0x02},
        {Kind::kControl, 0x16},
        {Kind::kControl, '\t'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.bytes), c.keys);
    KeyDecoder console(Charset::kUtf8);
    std::vector<Key> console_keys;
    console.Feed(c.bytes, console_keys);
    console.Flush(console_keys);
    EXPECT_EQ(console_keys.size(), c.keys.size());
  }
}

// The escape wait is the console's: ESC alone is a key once it has passed.
TEST(PagerKeyReaderTest, ReadsWithTheConsolesEscapeWait) {
  FakeTerminal terminal;
  terminal.Type("\x1b");
  PagerKeyReader reader(Charset::kUtf8);
  std::vector<PagerKey> keys;
  EXPECT_TRUE(reader.Read(terminal, -1, keys));
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(reader.Read(terminal, -1, keys));
  EXPECT_EQ(keys, (std::vector<PagerKey>{{Kind::kEscape, 0}}));
  EXPECT_EQ(terminal.timed_reads(), 1);
}

}  // namespace
}  // namespace talwick
