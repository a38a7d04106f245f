#include "viewer/frame.h"

#include <gtest/gtest.h>

namespace talwick {
namespace {

PagerState Small(std::vector<std::string> lines, int rows = 4, int cols = 10) {
  return MakePagerState("ROUTE.FD", std::move(lines), rows, cols);
}

TEST(RenderPagerFrameTest, WritesEveryRowAndAReverseStatusLine) {
  PagerState state = Small({"one", "two", "three", "four"});
  EXPECT_EQ(RenderPagerFrame(state, Charset::kUtf8),
            "\x1b[?25l\x1b[0m"
            "\x1b[1;1H\x1b[Kone"
            "\x1b[2;1H\x1b[Ktwo"
            "\x1b[3;1H\x1b[Kthree"
            "\x1b[4;1H\x1b[K\x1b[7mROUTE.FD  \x1b[0m");
}

TEST(RenderPagerFrameTest, RowsPastTheEndAreBlank) {
  PagerState state = Small({"only"}, 4, 30);
  EXPECT_EQ(RenderPagerFrame(state, Charset::kUtf8),
            "\x1b[?25l\x1b[0m"
            "\x1b[1;1H\x1b[Konly"
            "\x1b[2;1H\x1b[K"
            "\x1b[3;1H\x1b[K"
            "\x1b[4;1H\x1b[K\x1b[7mROUTE.FD  lines 1-1 of 1      \x1b[0m");
}

TEST(RenderPagerFrameTest, CodePage437ShownPerCharset) {
  PagerState state = Small({"\xC9\xCD\x01"}, 2, 10);
  std::string utf8 = RenderPagerFrame(state, Charset::kUtf8);
  EXPECT_NE(utf8.find("\x1b[1;1H\x1b[K\u2554\u2550\u263A\x1b[2;1H"), std::string::npos) << utf8;
  std::string cp437 = RenderPagerFrame(state, Charset::kCp437);
  EXPECT_NE(cp437.find("\x1b[1;1H\x1b[K\xC9\xCD.\x1b[2;1H"), std::string::npos) << cp437;
}

TEST(RenderPagerFrameTest, LongLinesAreCutAndTabsExpanded) {
  PagerState state = Small({"0123456789abc", "a\tb", "\t\tx"}, 4, 12);
  std::string frame = RenderPagerFrame(state, Charset::kUtf8);
  EXPECT_NE(frame.find("\x1b[1;1H\x1b[K0123456789ab\x1b[2;1H"), std::string::npos) << frame;
  EXPECT_NE(frame.find("\x1b[2;1H\x1b[Ka       b\x1b[3;1H"), std::string::npos) << frame;
  EXPECT_NE(frame.find("\x1b[3;1H\x1b[K            \x1b[4;1H"), std::string::npos) << frame;
}

TEST(RenderPagerFrameTest, HitsOfTheLastSearchStandOut) {
  PagerState state = Small({"hold 1 HOLD", "none"}, 3, 20);
  state.search = "hold";
  std::string frame = RenderPagerFrame(state, Charset::kUtf8);
  EXPECT_NE(frame.find("\x1b[1;1H\x1b[K\x1b[7mhold\x1b[27m 1 \x1b[7mHOLD\x1b[27m\x1b[2;1H"),
            std::string::npos)
      << frame;
  EXPECT_NE(frame.find("\x1b[2;1H\x1b[Knone\x1b[3;1H"), std::string::npos) << frame;
}

TEST(RenderPagerFrameTest, SearchTextIsTypedOnTheStatusLineWithTheCursorShown) {
  PagerState state = Small({"a"}, 3, 20);
  ApplyPagerKey(state, {PagerKey::Kind::kCharacter, '/'});
  ApplyPagerKey(state, {PagerKey::Kind::kCharacter, 'x'});
  std::string frame = RenderPagerFrame(state, Charset::kUtf8);
  EXPECT_TRUE(frame.ends_with("\x1b[3;1H\x1b[K/x\x1b[?25h")) << frame;
}

TEST(RenderPagerFrameTest, PcAnsiTerminalsGetOnlyColoursPositionsAndErase) {
  PagerState state = Small({"one hit", "two"});
  state.search = "hit";
  EXPECT_EQ(RenderPagerFrame(state, Charset::kCp437),
            "\x1b[0m"
            "\x1b[1;1H\x1b[Kone \x1b[0;30;47mhit\x1b[0m"
            "\x1b[2;1H\x1b[Ktwo"
            "\x1b[3;1H\x1b[K"
            "\x1b[4;1H\x1b[K\x1b[0;30;47mROUTE.FD  \x1b[0m");
  state.mode = PagerState::Mode::kTypingSearch;
  EXPECT_EQ(RenderPagerFrame(state, Charset::kCp437).find("\x1b[?"), std::string::npos);
}

}  // namespace
}  // namespace talwick
