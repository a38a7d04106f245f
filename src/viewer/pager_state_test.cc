#include "viewer/pager_state.h"

#include <gtest/gtest.h>

namespace talwick {
namespace {

using Kind = PagerKey::Kind;
using Mode = PagerState::Mode;

std::vector<std::string> NumberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

PagerKey Char(char c) { return {Kind::kCharacter, static_cast<std::uint8_t>(c)}; }
PagerKey K(Kind kind) { return {kind, 0}; }

void Type(PagerState& state, std::string_view text) {
  for (char c : text) ApplyPagerKey(state, Char(c));
}

// 174 lines on a 25-row terminal: 24 text rows, the last first line is 150 (0-based).
class PagerStateTest : public ::testing::Test {
 protected:
  PagerState state = MakePagerState("ROUTE.FD", NumberedLines(174), 25, 80);
};

TEST_F(PagerStateTest, StatusLineNamesFileRangeAndCount) {
  EXPECT_EQ(PagerStatusText(state), "ROUTE.FD  lines 1-24 of 174");
  PagerState short_file = MakePagerState("route.fd", NumberedLines(3), 25, 80);
  EXPECT_EQ(PagerStatusText(short_file), "route.fd  lines 1-3 of 3");
  PagerState empty = MakePagerState("ROUTE.FD", {}, 25, 80);
  EXPECT_EQ(PagerStatusText(empty), "ROUTE.FD  empty");
}

TEST_F(PagerStateTest, KeysMoveTheWindowWithinTheFile) {
  struct Step {
    PagerKey key;
    size_t top;
  };
  const Step steps[] = {
      {K(Kind::kUp), 0},        {K(Kind::kDown), 1},
      {K(Kind::kPageDown), 25}, {Char(' '), 49},
      {K(Kind::kPageUp), 25},   {K(Kind::kEnd), 150},
      {K(Kind::kDown), 150},    {K(Kind::kPageDown), 150},
      {Char(' '), 150},         {K(Kind::kUp), 149},
      {K(Kind::kHome), 0},      {K(Kind::kPageUp), 0},
      {K(Kind::kEnter), 1},     {Char('x'), 1},
      {K(Kind::kOther), 1},
  };
  for (const Step& step : steps) {
    ApplyPagerKey(state, step.key);
    EXPECT_EQ(state.top, step.top) << "after key " << static_cast<int>(step.key.kind);
  }
  EXPECT_EQ(state.mode, Mode::kBrowsing);
}

TEST_F(PagerStateTest, PagingReachesTheEndAndStopsThere) {
  for (int i = 0; i < 10; ++i) ApplyPagerKey(state, Char(' '));
  EXPECT_EQ(PagerStatusText(state), "ROUTE.FD  lines 151-174 of 174");
  // A file shorter than the window never moves.
  PagerState short_file = MakePagerState("ROUTE.FD", NumberedLines(5), 25, 80);
  ApplyPagerKey(short_file, K(Kind::kPageDown));
  ApplyPagerKey(short_file, K(Kind::kEnd));
  EXPECT_EQ(short_file.top, 0u);
}

TEST_F(PagerStateTest, SearchShowsTheHitAndNextGoesOn) {
  state.lines[39] = "Send-to 2:250/1";
  state.lines[99] = "send-to 2:250/2";
  state.lines[169] = "SEND-TO 2:250/3";
  ApplyPagerKey(state, Char('/'));
  EXPECT_EQ(state.mode, Mode::kTypingSearch);
  Type(state, "send-tx");
  ApplyPagerKey(state, K(Kind::kBackspace));
  Type(state, "o");
  EXPECT_EQ(PagerStatusText(state), "/send-to");
  ApplyPagerKey(state, K(Kind::kEnter));
  EXPECT_EQ(state.mode, Mode::kBrowsing);
  EXPECT_EQ(state.top, 39u);
  EXPECT_EQ(state.hit, 39u);

  ApplyPagerKey(state, Char('n'));
  EXPECT_EQ(state.top, 99u);
  // The last hit lies near the end: the window stops at the end with the hit in view.
  ApplyPagerKey(state, Char('n'));
  EXPECT_EQ(state.hit, 169u);
  EXPECT_EQ(state.top, 150u);
  ApplyPagerKey(state, Char('n'));
  EXPECT_EQ(state.top, 150u);
  EXPECT_EQ(PagerStatusText(state), "ROUTE.FD  lines 151-174 of 174  Not found: send-to");
  // The message goes with the next key.
  ApplyPagerKey(state, K(Kind::kUp));
  EXPECT_EQ(PagerStatusText(state), "ROUTE.FD  lines 150-173 of 174");
  // Away from the last hit, `n` searches on from the first line shown.
  ApplyPagerKey(state, K(Kind::kHome));
  ApplyPagerKey(state, Char('n'));
  EXPECT_EQ(state.top, 39u);
}

TEST_F(PagerStateTest, SearchThatFindsNothingLeavesTheWindow) {
  ApplyPagerKey(state, K(Kind::kPageDown));
  ApplyPagerKey(state, Char('/'));
  Type(state, "Files-to");
  ApplyPagerKey(state, K(Kind::kEnter));
  EXPECT_EQ(state.top, 24u);
  EXPECT_EQ(PagerStatusText(state), "ROUTE.FD  lines 25-48 of 174  Not found: Files-to");
  // Earlier lines are not searched: the search goes forward only.
  state.lines[0] = "Files-to here";
  ApplyPagerKey(state, Char('n'));
  EXPECT_EQ(state.top, 24u);
}

TEST_F(PagerStateTest, NextWithoutSearchSaysSo) {
  ApplyPagerKey(state, Char('n'));
  EXPECT_EQ(state.top, 0u);
  EXPECT_EQ(PagerStatusText(state),
            "ROUTE.FD  lines 1-24 of 174  Nothing to search for: press / first");
}

TEST_F(PagerStateTest, EscapeOrEmptyBackspaceCancelsTheSearchText) {
  for (PagerKey cancel : {K(Kind::kEscape), K(Kind::kBackspace)}) {
    ApplyPagerKey(state, Char('/'));
    if (cancel.kind == Kind::kEscape) Type(state, "line 9");
    ApplyPagerKey(state, cancel);
    EXPECT_EQ(state.mode, Mode::kBrowsing);
    EXPECT_EQ(state.top, 0u);
    EXPECT_EQ(state.search, "");
  }
  // Letters typed for the search are not keys: `q` does not leave.
  ApplyPagerKey(state, Char('/'));
  Type(state, "q");
  EXPECT_EQ(state.mode, Mode::kTypingSearch);
}

TEST_F(PagerStateTest, EmptySearchTextRepeatsTheLastSearch) {
  ApplyPagerKey(state, Char('/'));
  Type(state, "line 5");  // lines 5, 50-59, 150-159 ...
  ApplyPagerKey(state, K(Kind::kEnter));
  EXPECT_EQ(state.top, 4u);
  ApplyPagerKey(state, Char('/'));
  ApplyPagerKey(state, K(Kind::kEnter));
  EXPECT_EQ(state.top, 49u);
}

TEST_F(PagerStateTest, QOrEscapeLeaves) {
  for (PagerKey leave : {Char('q'), Char('Q'), K(Kind::kEscape)}) {
    PagerState fresh = MakePagerState("ROUTE.FD", NumberedLines(3), 25, 80);
    ApplyPagerKey(fresh, leave);
    EXPECT_EQ(fresh.mode, Mode::kDone);
  }
}

TEST_F(PagerStateTest, ResizeKeepsTheWindowInsideTheFile) {
  ApplyPagerKey(state, K(Kind::kEnd));
  ResizePager(state, 50, 100);
  EXPECT_EQ(state.top, 125u);
  EXPECT_EQ(PagerStatusText(state), "ROUTE.FD  lines 126-174 of 174");
  ResizePager(state, 10, 40);
  EXPECT_EQ(state.top, 125u);
  EXPECT_EQ(PagerStatusText(state), "ROUTE.FD  lines 126-134 of 174");
}

}  // namespace
}  // namespace talwick
