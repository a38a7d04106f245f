/*
 * Checks the start-up question against a scripted terminal: which character set comes out, whether
 * an answer is still awaited, and which typed bytes are handed back. A second test looks at the
 * bytes of the question itself.
 */
#include "console/charset_probe.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/fake_terminal.h"

namespace talwick {
namespace {

TEST(AskCharsetTest, TheAnswerDecidesAndWhatWasTypedStays) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;  // what the terminal sends while the answer is awaited
    Charset fallback;
    Charset charset;
    bool awaited;
    std::string typed;
  };
  // In the third row the six-byte report is cut out from between the keys, so "ab" and "c" join as
  // "abc". Column 7 fits neither character set: the fallback holds, yet nothing is awaited any
  // more, since the answer did come. A report cut off by the wait stays among the typed bytes.
  const Case cases[] = {
      {"UTF-8 terminal", {"\x1b[1;2R"}, Charset::kCp437, Charset::kUtf8, false, ""},
      {"code page 437 terminal", {"\x1b[1;3R"}, Charset::kUtf8, Charset::kCp437, false, ""},
      {"keys around the answer", {"ab\x1b[1;3Rc"}, Charset::kUtf8, Charset::kCp437, false, "abc"},
      {"answer in pieces after keys",
       {"a\r", "\x1b[1", ";3", "R"},
       Charset::kUtf8,
       Charset::kCp437,
       false,
       "a\r"},
      {"cursor keys stay keys",
       {"\x1b[A\x1b[1;2R"},
       Charset::kCp437,
       Charset::kUtf8,
       false,
       "\x1b[A"},
      {"no answer", {}, Charset::kCp437, Charset::kCp437, true, ""},
      {"only keys", {"xy", "\r"}, Charset::kUtf8, Charset::kUtf8, true, "xy\r"},
      {"an answer of no use", {"\x1b[1;7R"}, Charset::kCp437, Charset::kCp437, false, ""},
      {"the answer cut off by the wait",
       {"q\x1b[1;"},
       Charset::kUtf8,
       Charset::kUtf8,
       true,
       "q\x1b[1;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal;
    for (const std::string& bytes : c.reads) terminal.Type(bytes);
    CharsetChoice choice = AskCharset(terminal, c.fallback);
    // Equality also shows that the question is sent once and nothing else is written.
    EXPECT_EQ(terminal.output(), kCharsetQuestion);
    EXPECT_EQ(choice.charset, c.charset);
    EXPECT_EQ(choice.answer_awaited, c.awaited);
    EXPECT_EQ(choice.typed, c.typed);
  }
}

TEST(AskCharsetTest, QuestionLeavesNothingShownOnEitherKind) {
  // Written at the home position and erased right after the cursor report is asked.
  EXPECT_TRUE(kCharsetQuestion.starts_with("\x1b[H"));
  EXPECT_TRUE(kCharsetQuestion.ends_with("\x1b[6n\r\x1b[K"));
  // The cent sign's bytes, C2 and A2, both lie outside the range 80 to 9F.
  for (char c : kCharsetQuestion) {
    auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE(byte >= 0x80 && byte < 0xA0) << "an 8-bit terminal would obey " << int{byte};
  }
}

}  // namespace
}  // namespace talwick
