// The viewer against less, key by key: the same key sequences typed into both on the same
// file in a pty of the same size, and what each then shows compared by the line on the top
// row, the column it is scrolled to and the message of the status line. less runs with -S,
// since the viewer cuts long lines as less's -S does. Skipped where less is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "pty_session.h"

namespace talwick::testing {
namespace {

constexpr char kLess[] = "/usr/bin/less";
constexpr int kLines = 1000;
constexpr int kBlocks = 16;  // of 10 columns each: a line is 160 columns wide
constexpr milliseconds kQuiet{60};

// Line `line` (from 1) in blocks of ten columns that each name the line and their column,
// "0042:0030 ", so that any piece of ten columns tells where it stands. Some lines hold a
// word for searches in their second block: delta on 15, 300 and 985, alpha on every 50th,
// zeta on the last.
std::string Line(int line) {
  std::string text;
  for (int block = 0; block < kBlocks; ++block) {
    char piece[16];
    std::snprintf(piece, sizeof piece, "%04d:%04d ", line, block * 10);
    text += piece;
  }
  const char* word = line == 15 || line == 300 || line == 985 ? "delta"
                     : line == kLines                         ? "zeta"
                     : line % 50 == 0                         ? "alpha"
                                                              : nullptr;
  if (word != nullptr) text.replace(10, std::string(word).size(), word);
  return text;
}

std::string FileText() {
  std::string text;
  for (int line = 1; line <= kLines; ++line) text += Line(line) + "\r\n";
  return text;
}

// What a pager shows, as far as the comparison goes.
struct Shown {
  std::string top;      // the top row's line number, "~" past the end, "help" on a help screen
  int column = 0;       // the column of the file's lines at the screen's left edge
  std::string message;  // "Pattern not found" (or the start of it), or empty
  std::string screen;   // the whole screen, for the failure message only
  bool operator==(const Shown& other) const {
    return top == other.top && column == other.column && message == other.message;
  }
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  return out << "top " << shown.top << ", column " << shown.column << ", message \""
             << shown.message << "\"\n"
             << shown.screen;
}

const std::regex kBlock("([0-9]{4}):([0-9]{4}) ");

bool IsFileRow(const std::string& row) {
  return std::regex_search(row, kBlock) || row.find_first_not_of(' ', 1) == std::string::npos;
}

Shown Read(const PtySession& s) {
  Shown shown;
  shown.screen = s.ScreenText();
  if (shown.screen.find("SUMMARY") != std::string::npos ||
      shown.screen.find("when done") != std::string::npos ||
      shown.screen.find("Keys of the viewer") != std::string::npos) {
    shown.top = "help";
    return shown;
  }
  // A message wider than the screen wraps, and the terminal scrolls the text rows up
  // under it: the top row then shows a line as many rows further on.
  int message_row = s.rows();
  while (message_row > 2 && !IsFileRow(s.RowText(message_row - 1))) --message_row;
  std::string message;
  for (int row = message_row; row <= s.rows(); ++row) message += s.RowText(row);
  // The message as far as the screen shows it: the line numbers go last on a narrow one.
  if (message.find("Patt") != std::string::npos) shown.message = "Pattern not found";
  int scrolled = s.rows() - message_row;
  std::string top = s.RowText(1);
  if (top.starts_with("~")) {
    shown.top = "~";
    return shown;
  }
  std::smatch block;
  if (!std::regex_search(top, block, kBlock)) {
    shown.top = "?" + top;
    return shown;
  }
  shown.top = std::to_string(std::stoi(block[1]) - scrolled);
  shown.column = std::stoi(block[2]) - static_cast<int>(block.position(0));
  return shown;
}

struct Size {
  int rows;
  int cols;
};

struct KeyCase {
  const char* name;
  // Typed one after another, each once the pager has gone quiet after the one before:
  // "\x1b" and "v" as two steps are ESC, a pause, then v.
  std::vector<std::string> steps;
};

std::ostream& operator<<(std::ostream& out, const KeyCase& key_case) {
  return out << key_case.name;
}

const std::vector<KeyCase>& Cases() {
  static const std::vector<KeyCase> cases = {
      {"LineDown", {"j"}},
      {"LinesDown", {"5j"}},
      {"LineUp", {"10j", "k"}},
      {"LinesUp", {"10j", "3k"}},
      {"E", {"e"}},
      {"Y", {"10j", "y"}},
      {"CtrlE", {"\x05"}},
      {"CtrlY", {"5j", "\x19"}},
      {"CtrlN", {"\x0e"}},
      {"CtrlP", {"5j", "\x10"}},
      {"Enter", {"\r"}},
      {"BigJ", {"J"}},
      {"BigK", {"10j", "K"}},
      {"BigY", {"10j", "Y"}},
      {"BigJPastTheEnd", {"G", "J"}},
      {"CountBigJ", {"3J"}},
      {"Space", {" "}},
      {"F", {"f"}},
      {"CountSpace", {"7 "}},
      {"B", {"100g", "b"}},
      {"CountB", {"100g", "7b"}},
      {"CtrlF", {"\x06"}},
      {"CtrlB", {"100g", "\x02"}},
      {"EscV", {"100g", "\x1bv"}},
      {"EscSpace", {"\x1b "}},
      {"Z", {"z"}},
      {"CountZ", {"5z", "z"}},
      {"W", {"100g", "w"}},
      {"CountW", {"100g", "5w", "w"}},
      {"D", {"d"}},
      {"U", {"100g", "u"}},
      {"CtrlD", {"\x04"}},
      {"CtrlU", {"100g", "\x15"}},
      {"CountD", {"3d", "d"}},
      {"CountU", {"100g", "3u", "u"}},
      {"DAtTheEnd", {"G", "d"}},
      {"First", {"100g", "g"}},
      {"Line50", {"50g"}},
      {"Line990", {"990g"}},
      {"Line990ThenUp", {"990g", "k"}},
      {"Line990ThenDown", {"990g", "j"}},
      {"Line2000", {"2000g"}},
      {"Last", {"G"}},
      {"LastThenUp", {"G", "k"}},
      {"Line20G", {"20G"}},
      {"ZeroG", {"0G"}},
      {"ZeroGThenUp", {"0G", "k"}},
      {"Less", {"100g", "<"}},
      {"Greater", {">"}},
      {"EscLess", {"100g", "\x1b<"}},
      {"EscGreater", {"\x1b>"}},
      {"Percent50", {"50%"}},
      {"P50", {"50p"}},
      {"P0", {"100g", "0p"}},
      {"P100", {"100p"}},
      {"Percent", {"100g", "%"}},
      {"P90", {"90p"}},
      {"Search", {"/delta\r"}},
      {"SearchNext", {"/delta\r", "n"}},
      {"SearchNextTwice", {"/delta\r", "n", "n"}},
      {"SearchPastTheLastHit", {"/delta\r", "n", "n", "n"}},
      {"SearchPastTheLastHitThenJ", {"/delta\r", "n", "n", "n", "j", "n"}},
      {"SearchPrevious", {"/delta\r", "n", "N"}},
      {"SearchSecondHit", {"2/delta\r"}},
      {"SearchCountN", {"/delta\r", "2n"}},
      {"SearchFrom990", {"990g", "/delta\r"}},
      {"SearchTheLastLine", {"/zeta\r"}},
      {"SearchNotFound", {"/nosuch\r"}},
      {"SearchNotFoundThenJ", {"/nosuch\r", "j"}},
      {"SearchBackward", {"G", "?delta\r"}},
      {"SearchBackwardNext", {"G", "?delta\r", "n"}},
      {"SearchBackwardOther", {"G", "?delta\r", "N"}},
      {"SearchBackwardNone", {"?delta\r"}},
      {"SearchAlpha", {"/alpha\r"}},
      {"SearchAlphaThree", {"/alpha\r", "n", "n"}},
      {"SearchAlphaAfterPage", {" ", "/alpha\r"}},
      {"SearchRepeatEmpty", {"/delta\r", "/\r"}},
      {"SearchBackspaceAll", {"/d", "\x7f", "\x7f", "j"}},
      {"SearchNextWithoutSearch", {"n"}},
      {"SearchNextOnTheLastPage", {"/alpha\r", "950g", "n"}},
      {"SearchNextAmongLastPageHits", {"970g", "/delta\r", "n"}},
      {"EscN", {"/delta\r", "\x1bn"}},
      {"EscBigN", {"/delta\r", "n", "\x1bN"}},
      {"Right", {"\x1b)"}},
      {"RightTwice", {"\x1b)", "\x1b)"}},
      {"RightLeft", {"\x1b)", "\x1b)", "\x1b("}},
      {"CountRight", {"7\x1b)"}},
      {"CountRightStays", {"7\x1b)", "\x1b)"}},
      {"LeftEdge", {"\x1b)", "\x1b{"}},
      {"RightEdge", {"\x1b}"}},
      {"RightEdgeThenLeft", {"\x1b}", "\x1b("}},
      {"EscPauseV", {"100g", "\x1b", "v"}},
      {"EscPauseRight", {"\x1b", ")"}},
      {"EscPauseRightLeft", {"\x1b)", "\x1b)", "\x1b", "("}},
      {"EscPauseRightEdge", {"\x1b", "}"}},
      {"EscPauseLeftEdge", {"\x1b)", "\x1b", "{"}},
      {"EscPauseGreater", {"\x1b", ">"}},
      {"EscPauseN", {"/delta\r", "\x1b", "n"}},
      {"MarkAndReturn", {"50g", "ma", "g", "'a"}},
      {"MarkUnset", {"50g", "'b"}},
      {"MarkPrevious", {"50g", "500g", "''"}},
      {"MarkFirstAndLast", {"50g", "'^", "'$"}},
      {"MarkFirst", {"50g", "'^"}},
      {"MarkLast", {"'$"}},
      {"MarkOverwritten", {"50g", "ma", "70g", "ma", "g", "'a"}},
      {"MarkAfterSearch", {"/delta\r", "mz", "g", "'z"}},
      {"OptionJ", {"100g", "-j5\r"}},
      {"OptionJThenSearch", {"-j5\r", "/delta\r"}},
      {"OptionJThenNext", {"-j3\r", "/delta\r", "n"}},
      {"OptionJThenLine", {"-j5\r", "100g"}},
      {"OptionJFromTheBottom", {"-j-2\r", "100g"}},
      {"OptionJHalfway", {"-j.5\r", "100g"}},
      {"OptionJThenMark", {"-j4\r", "50g", "ma", "g", "'a"}},
      {"OptionJThenBackward", {"-j3\r", "G", "?delta\r"}},
      {"OptionJThenPercent", {"-j2\r", "50%"}},
      {"OptionPrompt", {"100g", "-Ps%f\r"}},
      {"OptionChop", {"100g", "--chop-long-lines\r"}},
      {"OptionToggleI", {"100g", "-i"}},
      {"OptionQuery", {"100g", "_i"}},
      {"OptionN", {"100g", "-N"}},
      {"Reload", {"100g", "R"}},
      {"Repaint", {"100g", "r"}},
      {"CtrlR", {"100g", "\x12"}},
      {"CtrlL", {"100g", "\x0c"}},
      {"Where", {"100g", "="}},
      {"CtrlG", {"100g", "\x07"}},
      {"ColonF", {"100g", ":f"}},
      {"Help", {"h"}},
      {"HelpAndBack", {"100g", "h", "q"}},
      {"UnknownKey", {"100g", "X"}},
      {"EscapeDropsCount", {"5", "\x1b", "j"}},
      {"Pipe", {"100g", "|ab"}},
      {"Shell", {"100g", "!", "\x1b"}},
      {"Filter", {"100g", "&\r"}},
      {"ColonN", {"100g", ":n"}},
      {"ColonE", {"100g", ":e", "\x1b"}},
      {"Plus", {"100g", "+\r"}},
      {"SearchFromAHit", {"15g", "/delta\r"}},
      {"SearchAgainFromAHit", {"/delta\r", "/delta\r"}},
      {"BigJFarPastTheEnd", {"G", "30J"}},
      {"EscSpaceAtTheEnd", {"G", "\x1b "}},
      {"MarkBottom", {"50g", "Ma", "g", "'a"}},
      {"Line1000", {"1000g"}},
      {"Line1000ThenSpace", {"1000g", " "}},
      {"Line1000ThenB", {"1000g", "b"}},
      {"Line990ThenG", {"990g", "G"}},
  };
  return cases;
}

using Param = std::tuple<KeyCase, Size>;

class LessAgreementTest : public ::testing::TestWithParam<Param> {
 protected:
  // Starts `program` on the file, types the case's steps and reads what it shows.
  std::optional<Shown> Run(bool less) {
    const auto& [key_case, size] = GetParam();
    PtyOptions options;
    options.program = less ? kLess : VIEWIT_BINARY;
    options.args = less ? std::vector<std::string>{"-S", "ROUTE.FD"} : std::vector<std::string>{};
    options.dir = dir_.path();
    options.rows = size.rows;
    options.cols = size.cols;
    options.env = {{"TERM", "xterm-256color"},
                   {"LANG", "C.UTF-8"},
                   {"LESSHISTFILE", "-"},
                   {"HOME", dir_.path().string()}};
    PtySession s(options);
    if (!s.WaitUntil([&] { return s.RowText(1).starts_with("0001:"); })) return std::nullopt;
    s.WaitForQuiet(kQuiet);
    for (const std::string& step : key_case.steps) {
      s.Type(step);
      s.WaitForQuiet(kQuiet);
    }
    return Read(s);
  }

  void SetUp() override {
    if (::access(kLess, X_OK) != 0) GTEST_SKIP() << "less is not installed";
    WriteFile(dir_.path() / "ROUTE.FD", FileText());
  }

  TempDir dir_;
};

TEST_P(LessAgreementTest, ShowsWhatLessShows) {
  std::optional<Shown> less = Run(true);
  ASSERT_TRUE(less) << "less never showed the file";
  std::optional<Shown> viewer = Run(false);
  ASSERT_TRUE(viewer) << "the viewer never showed the file";
  EXPECT_EQ(*viewer, *less);
}

INSTANTIATE_TEST_SUITE_P(Keys, LessAgreementTest,
                         ::testing::Combine(::testing::ValuesIn(Cases()),
                                            ::testing::Values(Size{25, 80}, Size{10, 40},
                                                              Size{5, 20})),
                         [](const ::testing::TestParamInfo<Param>& info) {
                           const Size& size = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::to_string(size.cols) + "x" + std::to_string(size.rows);
                         });

}  // namespace
}  // namespace talwick::testing
