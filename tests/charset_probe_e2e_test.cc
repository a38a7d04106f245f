// The character set the terminal shows, asked of the terminal itself at start-up: the
// answer decides, whenever it comes; a terminal that does not answer is judged by TERM
// and the locale; TALWICK_CHARSET overrides both. Keys typed meanwhile reach the first
// prompt in order, and the answer never does.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e_support.h"
#include "prompt_steps.h"

namespace talwick::testing {
namespace {

constexpr std::string_view kQuestion = "\x1b[6n";

struct ProbeCase {
  const char* name;
  bool shows_cp437;  // what the emulator really shows
  bool answers;
  int answer_delay_ms;
  const char* term;
  std::optional<std::string> forced;  // TALWICK_CHARSET
  bool asked;
};

// Names the case in the test's output, rather than its bytes.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class CharsetProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(CharsetProbeTest, ThePictureIsRightAndTheTypedKeysReachTheFirstPrompt) {
  const ProbeCase& c = GetParam();
  TempDir dir;
  WriteFile(dir.path() / "TALWICK.CFG", kConfig);
  PtyOptions options;
  options.program = TALWICK_BINARY;
  options.dir = dir.path();
  options.env = {{"TERM", c.term}, {"LANG", "C.UTF-8"}, {"TALWICK_CHARSET", c.forced}};
  options.shows_cp437 = c.shows_cp437;
  options.answers = c.answers;
  options.answer_delay = milliseconds(c.answer_delay_ms);
  PtySession s(options);

  // The keys go in once the program listens: while its question is unanswered, where it
  // asks one.
  ASSERT_TRUE(s.WaitUntil([&] {
    return c.asked ? s.Output().find(kQuestion) != std::string::npos : !s.Output().empty();
  })) << s.ScreenText();
  s.Type("a\r1:2/3\r");

  ASSERT_TRUE(s.WaitUntil([&] {
    return s.CellText(11, 20, 17) == "Is This Correct? " && s.CellText(1, 3, 8) == "░▒▓██▓▒░";
  })) << s.ScreenText();
  // The prompt's row may come before the rest of its screen: the whole screen first.
  ASSERT_TRUE(s.WaitForQuiet(milliseconds(100))) << s.ScreenText();
  EXPECT_EQ(s.CellText(13, 20, 14), "  1:2/3       ") << "the address alone, no answer in it";
  EXPECT_EQ(s.Output().find(kQuestion) != std::string::npos, c.asked);
  s.Type("q\r");
  ASSERT_TRUE(WaitForMenu(s));
  EXPECT_EQ(s.CellText(1, 3, 8), "░▒▓██▓▒░");
  s.Type("q\r");
  EXPECT_EQ(s.WaitExit().code, 0);
}

// A resize while the answer is awaited cuts the wait short but does not end it: the
// answer that follows still decides the first screen.
TEST(CharsetProbeResizeTest, AResizeDuringTheWaitLeavesTheAnswerToDecide) {
  TempDir dir;
  PtyOptions options = TalwickOn(dir.path(), "xterm");  // the fallback would be UTF-8
  options.shows_cp437 = true;
  options.answer_delay = milliseconds(150);  // well within the wait
  PtySession s(options);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Output().find(kQuestion) != std::string::npos; }));
  s.Resize(30, 100);
  ASSERT_TRUE(s.WaitUntil([&] { return s.CellText(10, 24, 12) == "{A}dd a Node"; }))
      << s.ScreenText();
  EXPECT_EQ(s.Output().find("\xe2\x96\x91"), std::string::npos)
      << "a first screen in UTF-8 (░) before the answer came";
  EXPECT_NE(s.Output().find("\xb0\xb1\xb2\xdb"), std::string::npos) << "the PC's own ░▒▓█";
  s.Type("q\r");
  EXPECT_EQ(s.WaitExit().code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, CharsetProbeTest,
    ::testing::Values(
        ProbeCase{"Cp437TerminalCalledXterm", true, true, 0, "xterm", std::nullopt, true},
        ProbeCase{"Utf8TerminalCalledPcansi", false, true, 0, "pcansi", std::nullopt, true},
        ProbeCase{"SlowCp437Terminal", true, true, 150, "ansi", std::nullopt, true},
        // The answer comes after the first screen went out in UTF-8: it still decides.
        ProbeCase{"LateCp437Terminal", true, true, 1500, "xterm", std::nullopt, true},
        ProbeCase{"LateUtf8Terminal", false, true, 1500, "pcansi", std::nullopt, true},
        ProbeCase{"SilentCp437TerminalCalledPcansi", true, false, 0, "pcansi", std::nullopt, true},
        ProbeCase{"SilentUtf8Terminal", false, false, 0, "xterm", std::nullopt, true},
        // A terminal that would answer wrongly is overridden, and not even asked.
        ProbeCase{"ForcedCp437", true, true, 0, "xterm", "cp437", false},
        ProbeCase{"ForcedUtf8", false, true, 0, "pcansi", "UTF-8", false}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talwick::testing
