#include "viewer/pager_state.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <map>

#include "viewer/pager_commands.h"

namespace talwick {
namespace {

using Kind = PagerKey::Kind;
using Mode = PagerState::Mode;
using Keys = std::vector<PagerKey>;

PagerKey Char(char c) { return {Kind::kCharacter, static_cast<std::uint8_t>(c)}; }
PagerKey K(Kind kind) { return {kind, 0}; }
Keys Chars(std::string_view text) {
  Keys keys;
  for (char c : text) keys.push_back(Char(c));
  return keys;
}

// "line 1" to "line N", with some lines given other text; CR LF ends.
int FileOf(int count, const std::map<int, std::string>& lines = {}) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    auto other = lines.find(i);
    text += (other != lines.end() ? other->second : "line " + std::to_string(i)) + "\r\n";
  }
  int fd = ::memfd_create("route", MFD_CLOEXEC);
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  return fd;
}

// 174 lines on a 25-row terminal: 24 text rows, the last first line is 150 (0-based).
class PagerStateTest : public ::testing::Test {
 protected:
  explicit PagerStateTest(int fd = FileOf(174)) : file(fd) {}
  void Apply(const Keys& keys, const SearchCancelled& cancelled = {}) {
    for (const PagerKey& key : keys) ApplyPagerKey(state, file, key, cancelled);
  }
  std::string Status() { return PagerStatusText(state, file); }

  TextFile file;
  PagerState state = MakePagerState("ROUTE.FD", 25, 80);
};

TEST_F(PagerStateTest, StatusLineNamesFileRangeAndCount) {
  file.LineCount();
  EXPECT_EQ(Status(), "ROUTE.FD  line 1 of 174");
  TextFile short_file(FileOf(3));
  short_file.LineCount();
  EXPECT_EQ(PagerStatusText(MakePagerState("route.fd", 25, 80), short_file),
            "route.fd  line 1 of 3");
  TextFile empty(FileOf(0));
  empty.LineCount();
  EXPECT_EQ(PagerStatusText(state, empty), "ROUTE.FD  empty");
}

TEST_F(PagerStateTest, KeysMoveTheWindowWithinTheFile) {
  struct Step {
    Keys keys;
    size_t top;
  };
  const Step steps[] = {
      {{K(Kind::kUp)}, 0},
      {{K(Kind::kDown)}, 1},
      {{K(Kind::kPageDown)}, 25},
      {Chars(" "), 49},
      {{K(Kind::kPageUp)}, 25},
      {{K(Kind::kEnd)}, 150},
      {{K(Kind::kDown)}, 150},
      {{K(Kind::kPageDown)}, 150},
      {Chars(" "), 150},
      {{K(Kind::kUp)}, 149},
      {{K(Kind::kHome)}, 0},
      {{K(Kind::kPageUp)}, 0},
      {{K(Kind::kEnter)}, 1},
      {Chars("x"), 1},
      {{K(Kind::kOther)}, 1},
      {Chars("j"), 2},
      {Chars("e"), 3},
      {Chars("k"), 2},
      {Chars("y"), 1},
      {Chars("f"), 25},
      {Chars("b"), 1},
      {Chars("d"), 14},  // half of 25 rows, rounded up
      {Chars("u"), 1},
      {Chars("G"), 150},
      {Chars("g"), 0},
      {Chars(">"), 150},
      {Chars("<"), 0},
      // A number typed first: that many lines, or that line.
      {Chars("5j"), 5},
      {Chars("3k"), 2},
      {{Char('4'), K(Kind::kDown)}, 6},
      {{Char('2'), K(Kind::kUp)}, 4},
      {Chars("50g"), 49},
      {Chars("12G"), 11},
      {Chars("0g"), 0},
      {Chars("170g"), 169},  // on the top row, the rows past the end left empty
      {Chars("j"), 169},
      {Chars("k"), 168},
      {Chars("99999999999999999999g"), 168},
      {Chars("g"), 0},
      // ESC and a key it makes no command with, and Ctrl-C, drop a number being typed.
      {{Char('7'), K(Kind::kEscape), Char('g')}, 0},
      {{Char('7'), K(Kind::kInterrupt), Char('j')}, 1},
  };
  for (const Step& step : steps) {
    Apply(step.keys);
    EXPECT_EQ(state.top, step.top) << "after " << testing::PrintToString(step.keys.size())
                                   << " keys, first " << static_cast<int>(step.keys[0].ch);
  }
  EXPECT_EQ(state.mode, Mode::kBrowsing);
}

// less's keys, each without a number and with one, from line 51 (50 from 0) of 174 with
// 24 lines shown: a page is 24, half a page 12.
TEST_F(PagerStateTest, EachKeyWithAndWithoutACount) {
  auto ctrl = [](char letter) {
    return PagerKey{Kind::kControl, static_cast<std::uint8_t>(letter & 0x1F)};
  };
  auto alt = [](char c) { return PagerKey{Kind::kAlt, static_cast<std::uint8_t>(c)}; };
  struct Case {
    const char* name;
    PagerKey key;
    size_t top;          // without a number
    size_t top_after_3;  // with 3 typed first
    size_t then_plain;   // the same key without a number, after the one with it
  };
  const Case cases[] = {
      {"j", Char('j'), 51, 53, 54},
      {"^E", ctrl('E'), 51, 53, 54},
      {"^N", ctrl('N'), 51, 53, 54},
      {"Enter", K(Kind::kEnter), 51, 53, 54},
      {"k", Char('k'), 49, 47, 46},
      {"^Y", ctrl('Y'), 49, 47, 46},
      {"^P", ctrl('P'), 49, 47, 46},
      {"^K", ctrl('K'), 49, 47, 46},
      {"f", Char('f'), 74, 53, 77},
      {"^F", ctrl('F'), 74, 53, 77},
      {"^V", ctrl('V'), 74, 53, 77},
      {"Space", Char(' '), 74, 53, 77},
      {"PgDn", K(Kind::kPageDown), 74, 53, 77},
      {"b", Char('b'), 26, 47, 23},
      {"^B", ctrl('B'), 26, 47, 23},
      {"ESC v", alt('v'), 26, 47, 23},
      {"PgUp", K(Kind::kPageUp), 26, 47, 23},
      // z and w: a number becomes the page.
      {"z", Char('z'), 74, 53, 56},
      {"w", Char('w'), 26, 47, 44},
      // d and u: a number becomes the half page.
      {"d", Char('d'), 63, 53, 56},
      {"^D", ctrl('D'), 63, 53, 56},
      {"u", Char('u'), 37, 47, 44},
      {"^U", ctrl('U'), 37, 47, 44},
      // J goes on past the end, K and Y are k.
      {"J", Char('J'), 51, 53, 54},
      {"K", Char('K'), 49, 47, 46},
      {"ESC Space", alt(' '), 74, 53, 77},
      // p and %: N percent into the file's 1632 bytes; 0 without a number.
      {"p", Char('p'), 0, 6, 0},
      {"%", Char('%'), 0, 6, 0},
      {"g", Char('g'), 0, 2, 0},
      {"ESC <", alt('<'), 0, 2, 0},
      {"G", Char('G'), 150, 2, 150},
      {"ESC >", alt('>'), 150, 2, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool counted : {false, true}) {
      state = MakePagerState("ROUTE.FD", 25, 80);
      Apply(Chars("51g"));
      if (counted) Apply(Chars("3"));
      Apply({c.key});
      EXPECT_EQ(state.top, counted ? c.top_after_3 : c.top) << (counted ? "with 3" : "alone");
      EXPECT_EQ(state.message, "");
      if (!counted) continue;
      Apply({c.key});
      EXPECT_EQ(state.top, c.then_plain) << "again without a number";
    }
  }
}

// ESC and then a key is the ESC command however long the pause between them (the key
// reader gives a lone Escape after its short wait); a lone ESC still gives up a search
// being typed.
TEST_F(PagerStateTest, EscapeThenAKeyAfterAPauseIsTheEscCommand) {
  const PagerKey esc = K(Kind::kEscape);
  Apply(Chars("51g"));
  Apply({esc, Char('v')});
  EXPECT_EQ(state.top, 26u);
  Apply({esc, Char(' ')});
  EXPECT_EQ(state.top, 50u);
  Apply({esc, Char('>')});
  EXPECT_EQ(state.top, 150u);
  Apply({esc, Char('<')});
  EXPECT_EQ(state.top, 0u);
  EXPECT_EQ(state.message, "");
  Apply({esc, Char('j')});
  EXPECT_EQ(state.top, 0u);
  EXPECT_EQ(state.message, "no such key");
  Apply({esc, K(Kind::kInterrupt), Char('j')});  // Ctrl-C takes the ESC back quietly
  EXPECT_EQ(state.top, 1u);
  Apply(Chars("/line"));
  Apply({esc});
  EXPECT_EQ(state.mode, Mode::kBrowsing);
  Apply(Chars("j"));
  EXPECT_EQ(state.top, 2u);
}

// less's -j: the row lines sought go on, for line numbers, marks and searches.
TEST_F(PagerStateTest, JumpTargetPutsTheLineSoughtOnItsRow) {
  struct Case {
    const char* keys;
    size_t top;
  };
  const Case cases[] = {
      {"-j5\r100g", 95},                       // row 5 from the top
      {"-j-1\r100g", 76},                      // the bottom text row
      {"-j.5\r100g", 88},                      // half of 25 rows: row 12
      {"-j5\r-jx\r100g", 95},                  // not a number: as it was
      {"-j3\r50gmagg'a", 47},                  // a mark keeps the target line
      {"-j3\r3g", 0},                          // near the start: as near as the file allows
      {"-Ps%f\r--chop-long-lines\r100g", 99},  // other options change nothing
  };
  for (const Case& c : cases) {
    state = MakePagerState("ROUTE.FD", 25, 80);
    for (char ch : std::string_view(c.keys)) Apply({ch == '\r' ? K(Kind::kEnter) : Char(ch)});
    EXPECT_EQ(state.top, c.top) << c.keys;
    EXPECT_EQ(state.mode, Mode::kBrowsing) << c.keys;
    EXPECT_EQ(state.message, "") << c.keys;
  }
}

// = and Ctrl-G say where the window stands; a key the viewer lacks is ignored whole,
// the number before it too, and the keys it takes after it with it.
TEST_F(PagerStateTest, WhereAndKeysTheViewerLacks) {
  file.LineCount();
  for (const Keys& keys : {Chars("="), Keys{PagerKey{Kind::kControl, 0x07}}, Chars(":f")}) {
    state = MakePagerState("ROUTE.FD", 25, 80);
    Apply(keys);
    // The 24 lines shown: 9 lines of 8 bytes, 15 of 9.
    EXPECT_EQ(Status(), "ROUTE.FD  line 1 of 174  byte 207 of 1632, 12%");
  }
  struct Case {
    const char* name;
    Keys keys;
  };
  const Case cases[] = {
      {"a letter", Chars("5xj")},
      {"a control key", Keys{Char('5'), PagerKey{Kind::kControl, 0x01}, Char('j')}},
      {"ESC and a key", Keys{Char('5'), PagerKey{Kind::kAlt, 'j'}, Char('j')}},
      {"a function key", Keys{Char('5'), K(Kind::kOther), Char('j')}},
      {"a colon and a letter", Chars(":Hj")},
      {"a command and its line", Keys{Char('&'), Char('H'), Char('q'), K(Kind::kEnter), Char('j')}},
      {":e and a name", Keys{Char(':'), Char('e'), Char('q'), K(Kind::kEnter), Char('j')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = MakePagerState("ROUTE.FD", 25, 80);
    Keys keys = c.keys;
    keys.pop_back();
    Apply(keys);
    EXPECT_EQ(state.mode, Mode::kBrowsing);
    EXPECT_EQ(Status(), "ROUTE.FD  line 1 of 174  no such key");
    Apply({c.keys.back()});
    EXPECT_EQ(state.top, 1u);
  }
}

TEST_F(PagerStateTest, PagingReachesTheEndAndStopsThere) {
  Apply(Keys(10, Char(' ')));
  EXPECT_EQ(Status(), "ROUTE.FD  line 151 of 174");
  // A file shorter than the window never moves.
  TextFile short_file(FileOf(5));
  state = MakePagerState("ROUTE.FD", 25, 80);
  for (PagerKey key : {K(Kind::kPageDown), K(Kind::kEnd), Char('d')}) {
    ApplyPagerKey(state, short_file, key);
    EXPECT_EQ(state.top, 0u);
  }
}

// A file larger than one step of the index pass: End shows its last lines at once, and
// their numbers come with the rest of the index.
TEST_F(PagerStateTest, EndBeforeTheIndexIsDoneIsShownAtOnce) {
  constexpr int kCount = 40000;
  for (PagerKey end : {K(Kind::kEnd), Char('G'), Char('>')}) {
    for (bool key_after : {false, true}) {
      TextFile big(FileOf(kCount));
      state = MakePagerState("ROUTE.FD", 25, 80);
      ApplyPagerKey(state, big, end);
      EXPECT_TRUE(state.at_end);
      EXPECT_FALSE(big.indexed());
      EXPECT_EQ(PagerStatusText(state, big), "ROUTE.FD  end of the file");
      EXPECT_EQ(big.ReadTail(1, 80), std::vector<std::string>{"line 40000"});
      if (key_after) {
        ApplyPagerKey(state, big, Char('k'));  // from the end, as the line numbers say
        EXPECT_EQ(state.top, kCount - 25u);
      } else {
        NumberTheEnd(state, big);  // the index is not done: nothing to number yet
        EXPECT_TRUE(state.at_end);
        big.LineCount();
        NumberTheEnd(state, big);
        EXPECT_EQ(state.top, kCount - 24u);
      }
      EXPECT_FALSE(state.at_end);
    }
  }
}

TEST_F(PagerStateTest, QuitKeysLeaveAndNothingElseDoes) {
  struct Case {
    Keys keys;
    bool leaves;
  };
  const Case cases[] = {
      {Chars("q"), true},
      {Chars("Q"), true},
      {Chars(":q"), true},
      {Chars(":Q"), true},
      {Chars("ZZ"), true},
      {{K(Kind::kEscape)}, false},
      {{K(Kind::kInterrupt)}, false},
      {Chars("Zq"), false},  // Z and another key: no key of the viewer, ignored whole
      {Chars(":x"), false},
      {Chars("Z"), false},
      {Chars("/q"), false},
  };
  for (const Case& c : cases) {
    state = MakePagerState("ROUTE.FD", 25, 80);
    Apply(c.keys);
    EXPECT_EQ(state.mode == Mode::kDone, c.leaves) << testing::PrintToString(c.keys.size());
  }
}

TEST_F(PagerStateTest, RightMovesWhileALineReachesPastTheEdge) {
  TextFile wide(FileOf(30, {{3, std::string(100, 'w')}, {40, "never shown"}}));
  state = MakePagerState("ROUTE-OF-TODAY.FD", 25, 40);
  auto apply = [&](Kind kind) { ApplyPagerKey(state, wide, K(kind)); };
  apply(Kind::kRight);
  EXPECT_EQ(state.shift, 20u);
  apply(Kind::kRight);
  apply(Kind::kRight);
  EXPECT_EQ(state.shift, 60u);
  apply(Kind::kRight);  // column 100 is the last: nothing lies past 61-100
  EXPECT_EQ(state.shift, 60u);
  // 40 columns: the name gives way first.
  EXPECT_EQ(PagerStatusText(state, wide), "line 1 of 30  columns 61-100");
  apply(Kind::kLeft);
  apply(Kind::kLeft);
  apply(Kind::kLeft);
  apply(Kind::kLeft);
  EXPECT_EQ(state.shift, 0u);
  EXPECT_EQ(PagerStatusText(state, wide), "ROUTE-OF-TODAY.FD  line 1 of 30");
}

class SearchTest : public PagerStateTest {
 protected:
  SearchTest()
      : PagerStateTest(FileOf(174, {{2, "Files-to 1"},
                                    {10, "Send-to 2:250/0"},
                                    {40, "Send-to 2:250/1"},
                                    {100, "send-to 2:250/2"},
                                    {170, "SEND-TO 2:250/3"}})) {}
  // Characters as keys, CR as Enter.
  static Keys Typed(std::string_view text) {
    Keys keys;
    for (char c : text) keys.push_back(c == '\r' ? K(Kind::kEnter) : Char(c));
    return keys;
  }
};

TEST_F(SearchTest, SearchTextIsTypedOnTheStatusLine) {
  Apply(Chars("/"));
  EXPECT_EQ(state.mode, Mode::kTypingSearch);
  Apply(Chars("send-tx"));
  Apply({K(Kind::kBackspace)});
  Apply(Chars("o"));
  EXPECT_EQ(Status(), "/send-to");
  Apply({K(Kind::kEnter)});
  EXPECT_EQ(state.mode, Mode::kBrowsing);
  EXPECT_EQ(state.top, 9u);
}

// Where searches start, as less's manual gives it (without -a and -j): a new forward
// search at the top line of the screen, a new backward one at its bottom line; n and N
// after or before the target line, the line the last search brought into view (the top
// line once the window has moved otherwise). A number N first takes the Nth hit.
// The hits are on lines 10, 40, 100 and 170 (9, 39, 99, 169 from 0); 24 lines are shown.
TEST_F(SearchTest, SearchesStartWhereLessStartsThem) {
  struct Case {
    const char* name;
    const char* keys;
    size_t top;
    const char* message;
  };
  const Case cases[] = {
      {"/ from the top line", "/send-to\r", 9, ""},
      {"/ takes the top line itself", "40g/send-to\r", 39, ""},
      {"n after the target line", "/send-to\rn", 39, ""},
      {"n with the hit on the top line moves on", "40gn/send-to\rn", 99, ""},
      {"N before the top line once the window moved", "/send-to\rnn16gN", 9, ""},
      {"n from the top line once the window moved", "/send-to\r70gn", 99, ""},
      {"? from the bottom line", "G?send-to\r", 169, ""},
      {"n after a hit the end keeps below the top line", "G?send-to\rn", 99, ""},
      {"N after it finds nothing further", "G?send-to\rN", 169, "Pattern not found"},
      {"N at the top finds nothing", "/send-to\rgN", 0, "Pattern not found"},
      {"a count on n: the third hit", "/send-to\r3n", 169, ""},
      {"a count on N", "G/SEND-TO\r160g2N", 39, ""},
      {"a count beyond the hits moves nothing", "/send-to\r9n", 9, "Pattern not found"},
      {"a count on /", "2/send-to\r", 39, ""},
      {"a count on ?", "G2?send-to\r", 99, ""},
      {"the Nth hit on the first line", "20g10?line 1\r", 0, ""},  // lines 19-11, then 1
      {"one more than there are", "20g11?line 1\r", 19, "Pattern not found"},
      {"not found leaves the window", "d/files-to 2\r", 13, "Pattern not found"},
      {"n from a hit on the last page", "/send-to\r160gn", 169, ""},
      {"a line sought on the last page", "165g/send-to\r", 169, ""},
  };
  for (const Case& c : cases) {
    state = MakePagerState("ROUTE.FD", 25, 80);
    Apply(Typed(c.keys));
    EXPECT_EQ(state.top, c.top) << c.name;
    EXPECT_EQ(state.message, c.message) << c.name;
    EXPECT_EQ(state.mode, Mode::kBrowsing) << c.name;
  }
}

// A hit beyond either edge of the screen brings the view sideways to it, a quarter of
// the screen of what comes before it in view.
TEST(SearchSidewaysTest, AHitOffTheScreenIsBroughtOnIt) {
  std::string text = "start\r\n" + std::string(5'000'000, 'x') + "HIT\tand\r\nend\r\n";
  int fd = ::memfd_create("route", MFD_CLOEXEC);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  TextFile file(fd);
  PagerState state = MakePagerState("ROUTE.FD", 25, 80);
  auto apply = [&](std::string_view keys) {
    for (char c : keys) {
      ApplyPagerKey(state, file, c == '\r' ? K(Kind::kEnter) : Char(c));
    }
  };
  apply("/hit\r");
  EXPECT_EQ(state.top, 1u);
  EXPECT_EQ(state.shift, 5'000'000u - 20);
  EXPECT_EQ(PagerStatusText(state, file), "ROUTE.FD  line 2 of 3  columns 4999981-5000060");
  // A hit on the screen leaves the view where it is; one left of it takes it back.
  apply("/xhit\r");
  EXPECT_EQ(state.shift, 5'000'000u - 20);
  apply("g/start\r");
  EXPECT_EQ(state.shift, 0u);
  apply("/and\r");
  EXPECT_EQ(state.shift, 5'000'008u - 20);  // after the tab, at column 5000008 from 0
}

// A resize keeps the hit on the top row, whatever the new size; n and N go on from it,
// never from a line the resize moved out of the window or into it.
TEST_F(SearchTest, AfterAResizeNextGoesOnFromTheHit) {
  for (auto [rows, cols] : {std::pair{10, 40}, std::pair{50, 100}, std::pair{2, 20}}) {
    SCOPED_TRACE(rows);
    state = MakePagerState("ROUTE.FD", 25, 80);
    Apply(Typed("/send-to\r"));
    ASSERT_EQ(state.top, 9u);
    ResizePager(state, file, rows, cols);
    EXPECT_EQ(state.top, 9u);
    Apply(Typed("n"));
    EXPECT_EQ(state.top, 39u);
    ResizePager(state, file, 25, 80);
    Apply(Typed("N"));
    EXPECT_EQ(state.top, 9u);
  }
}

TEST_F(SearchTest, SearchThatFindsNothingLeavesTheWindow) {
  Apply({K(Kind::kPageDown)});
  Apply(Chars("/Files-to"));
  Apply({K(Kind::kEnter)});
  EXPECT_EQ(state.top, 24u);
  // Earlier lines are not searched: the search goes forward only.
  EXPECT_EQ(Status(), "ROUTE.FD  line 25 of 174  Pattern not found");
  // The message goes with the next key.
  Apply({K(Kind::kUp)});
  EXPECT_EQ(Status(), "ROUTE.FD  line 24 of 174");
  Apply(Chars("N"));
  EXPECT_EQ(state.top, 1u);
}

TEST_F(SearchTest, CancelledSearchLeavesTheWindow) {
  Apply({K(Kind::kPageDown)});
  Apply(Chars("/send-to"));
  Apply({K(Kind::kEnter)}, [] { return true; });
  EXPECT_EQ(state.top, 24u);
  EXPECT_EQ(Status(), "ROUTE.FD  line 25 of 174  Search cancelled");
}

TEST_F(PagerStateTest, NextWithoutSearchSaysSo) {
  for (char key : {'n', 'N'}) {
    Apply({Char(key)});
    EXPECT_EQ(state.top, 0u);
    EXPECT_EQ(Status(), "ROUTE.FD  line 1 of 174  Nothing to search for: press / first");
  }
}

TEST_F(PagerStateTest, EscapeCtrlCOrEmptyBackspaceCancelsTheSearchText) {
  for (PagerKey cancel : {K(Kind::kEscape), K(Kind::kInterrupt), K(Kind::kBackspace)}) {
    Apply(Chars("/"));
    if (cancel.kind != Kind::kBackspace) Apply(Chars("line 9"));
    Apply({cancel});
    EXPECT_EQ(state.mode, Mode::kBrowsing);
    EXPECT_EQ(state.top, 0u);
    EXPECT_EQ(state.search, "");
  }
  // Letters typed for the search are not keys: `q` does not leave.
  Apply(Chars("/q"));
  EXPECT_EQ(state.mode, Mode::kTypingSearch);
}

TEST_F(PagerStateTest, EmptySearchTextRepeatsTheLastSearch) {
  Apply(Chars("/line 5"));  // lines 5, 50-59, 150-159 ...
  Apply({K(Kind::kEnter)});
  EXPECT_EQ(state.top, 4u);
  Apply(Chars("/"));
  Apply({K(Kind::kEnter)});
  EXPECT_EQ(state.top, 49u);
  Apply(Chars("?"));
  Apply({K(Kind::kEnter)});
  EXPECT_EQ(state.top, 4u);
}

TEST_F(PagerStateTest, HelpShowsTheKeysAndQGoesBack) {
  Apply({Char('5'), Char('j'), Char('h')});
  EXPECT_EQ(state.mode, Mode::kHelp);
  size_t help = HelpLines().size();
  ASSERT_GT(help, 24u);
  EXPECT_EQ(Status(), "Help  line 1 of " + std::to_string(help) + "  q leaves the help");
  Apply({K(Kind::kEnd)});
  EXPECT_EQ(state.help_top, help - 24);
  Apply(Chars("g"));
  EXPECT_EQ(state.help_top, 0u);
  Apply({K(Kind::kRedraw)});
  EXPECT_TRUE(state.redraw);
  Apply(Chars("q"));
  EXPECT_EQ(state.mode, Mode::kBrowsing);
  EXPECT_EQ(state.top, 5u);
  Apply(Chars("Hq"));
  EXPECT_EQ(state.mode, Mode::kBrowsing);
}

// On a narrow screen the status line gives way: the name first, then the columns, then
// the end of a message; the line numbers go last, in shorter forms.
TEST_F(PagerStateTest, TheStatusLineFitsAnyWidth) {
  file.LineCount();
  struct Case {
    int cols;
    size_t shift;
    const char* message;
    const char* status;
  };
  const Case cases[] = {
      {80, 0, "Not found: zzz", "ROUTE.FD  line 1 of 174  Not found: zzz"},
      {40, 0, "Not found: zzzzzzzzzz", "line 1 of 174  Not found: zzzzzzzzzz"},
      {32, 0, "Search cancelled", "line 1 of 174  Search cancelled"},
      {30, 20, "", "line 1 of 174  columns 21-50"},
      {30, 20, "Not found: zzz", "line 1 of 174  Not found: zzz"},
      {30, 0, "Not found: a long text to find", "1/174  Not found: a long text "},
      {20, 0, "Not found: a long text to find", "1/174  Not found: a "},
      {12, 0, "", "1 of 174"},
      {9, 0, "", "1 of 174"},
      {7, 0, "", "1/174"},
      {5, 0, "", "1/174"},
      {4, 0, "", "1"},
      {2, 0, "", "1"},
      {1, 0, "Pattern not found", "1"},
      {16, 0, "", "line 1 of 174"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " " + c.message);
    state = MakePagerState("ROUTE.FD", 10, c.cols);
    state.shift = c.shift;
    state.message = c.message;
    std::string status = Status();
    EXPECT_EQ(status, c.status);
    EXPECT_LE(status.size(), static_cast<size_t>(c.cols));
  }
}

// The help wrapped to a narrow screen: no row wider than it, every word still there.
TEST(HelpRowsTest, EveryWordStaysReadableOnANarrowScreen) {
  auto words = [](const auto& lines) {
    std::string all;
    for (std::string_view line : lines) {
      for (size_t at = 0; (at = line.find_first_not_of(' ', at)) != std::string_view::npos;) {
        size_t end = std::min(line.find(' ', at), line.size());
        all += std::string(line.substr(at, end - at)) + " ";
        at = end;
      }
    }
    return all;
  };
  for (int cols : {80, 40, 20}) {
    SCOPED_TRACE(cols);
    std::vector<std::string> rows = HelpRows(cols);
    for (const std::string& row : rows) EXPECT_LE(row.size(), static_cast<size_t>(cols)) << row;
    EXPECT_EQ(words(rows), words(HelpLines()));
  }
  EXPECT_EQ(HelpRows(80).size(), HelpLines().size());
}

// The top line stays on the top row whatever the size, as in less: a larger screen
// shows the rows past the end empty, and a hit on the top row stays in view.
TEST_F(PagerStateTest, ResizeKeepsTheTopLine) {
  Apply({K(Kind::kEnd)});
  ResizePager(state, file, 50, 100);
  EXPECT_EQ(state.top, 150u);
  EXPECT_EQ(Status(), "ROUTE.FD  line 151 of 174");
  ResizePager(state, file, 10, 40);
  EXPECT_EQ(state.top, 150u);
  EXPECT_EQ(Status(), "ROUTE.FD  line 151 of 174");
}

}  // namespace
}  // namespace talwick
