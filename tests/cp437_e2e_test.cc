// talwick on a terminal that speaks code page 437 and PC-ANSI: the bytes it sends stay
// within what such a terminal understands and show the same cells as a UTF-8 terminal
// shows, and what is typed there is stored as on a UTF-8 terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "e2e_support.h"
#include "made_locale.h"
#include "prompt_steps.h"

namespace talwick::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 25;
constexpr int kCols = 80;

// ANSI colour numbers to the PC palette (ANSI 1 is red, PC 1 is blue).
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A terminal that knows only what PC-ANSI terminals know: SGR 0, 1, 5, 30-37 and 40-47,
// cursor position and forward, erase in display and line, the cursor position request, carriage
// return; every other byte below 32 and every other sequence is noted as a fault. Bytes
// are code page 437 characters; a PC-ANSI terminal wraps as soon as the last column is
// written.
class PcAnsiScreen {
 public:
  struct Cell {
    std::uint8_t ch = ' ';
    PcColour colour;
  };

  explicit PcAnsiScreen(std::string_view bytes) {
    Erase(1, 1, kRows, kCols);
    for (size_t i = 0; i < bytes.size(); ++i) {
      auto byte = static_cast<std::uint8_t>(bytes[i]);
      if (byte == 0x1b) {
        i = Sequence(bytes, i);
      } else if (byte == '\r') {
        cursor.col = 1;
      } else if (byte < 32) {
        faults.push_back("control byte " + std::to_string(byte));
      } else {
        Put(byte);
      }
    }
  }

  const Cell& at(int row, int col) const { return cells_[(row - 1) * kCols + (col - 1)]; }
  // The cells' characters in UTF-8.
  std::string Text(int row, int col, int len) const {
    std::string text;
    for (int c = col; c < col + len && c <= kCols; ++c)
      AppendUtf8(text, Cp437ToUnicode(at(row, c).ch));
    return text;
  }
  CursorPos cursor{1, 1};
  std::vector<std::string> faults;

 private:
  // Reads the sequence that starts at `start` (ESC); returns the index of its last byte.
  size_t Sequence(std::string_view bytes, size_t start) {
    if (start + 1 >= bytes.size() || bytes[start + 1] != '[') {
      faults.push_back("ESC not followed by [");
      return start;
    }
    size_t i = start + 2;
    std::vector<int> params;
    std::string number;
    bool odd = false;
    for (; i < bytes.size(); ++i) {
      char c = bytes[i];
      if (c >= '0' && c <= '9') {
        number += c;
      } else if (c == ';') {
        params.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else if (c >= 0x40 && c <= 0x7e) {
        break;
      } else {
        odd = true;  // private markers such as "?"
      }
    }
    std::string text(bytes.substr(start + 1, i - start));
    if (i >= bytes.size()) {
      faults.push_back("unfinished sequence " + text);
      return bytes.size() - 1;
    }
    params.push_back(number.empty() ? 0 : std::stoi(number));
    char final = bytes[i];
    if (odd) {
      faults.push_back("sequence " + text);
    } else if (final == 'm') {
      for (int p : params) Rendition(p, text);
    } else if (final == 'H' || final == 'f') {
      if (params.size() > 2) faults.push_back("sequence " + text);
      int row = params[0] ? params[0] : 1;
      int col = params.size() > 1 && params[1] ? params[1] : 1;
      cursor = {std::min(row, kRows), std::min(col, kCols)};
    } else if (final == 'J' && params.size() == 1 && params[0] == 2) {
      Erase(1, 1, kRows, kCols);
    } else if (final == 'K' && params.size() == 1 && params[0] == 0) {
      Erase(cursor.row, cursor.col, cursor.row, kCols);
    } else if (final == 'C' && params.size() == 1) {
      cursor.col = std::min(kCols, cursor.col + std::max(params[0], 1));
    } else if (final == 'n' && params.size() == 1 && params[0] == 6) {
      // The cursor position request: answered by a terminal, it changes nothing shown.
    } else {
      faults.push_back("sequence " + text);
    }
    return i;
  }

  void Rendition(int p, const std::string& text) {
    if (p == 0) {
      bold_ = blink_ = false;
      fg_ = 7;
      bg_ = 0;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 5) {
      blink_ = true;
    } else if (p >= 30 && p <= 37) {
      fg_ = kPcOfAnsi[p - 30];
    } else if (p >= 40 && p <= 47) {
      bg_ = kPcOfAnsi[p - 40];
    } else {
      faults.push_back("rendition " + std::to_string(p) + " in " + text);
    }
  }

  PcColour Pen() const { return PcColour{fg_ + (bold_ ? 8 : 0), bg_, blink_}; }

  void Erase(int row, int col, int last_row, int last_col) {
    for (int r = row; r <= last_row; ++r) {
      for (int c = (r == row ? col : 1); c <= last_col; ++c) {
        cells_[(r - 1) * kCols + (c - 1)] = Cell{' ', PcColour{7, bg_, false}};
      }
    }
  }

  void Put(std::uint8_t byte) {
    cells_[(cursor.row - 1) * kCols + (cursor.col - 1)] = Cell{byte, Pen()};
    if (++cursor.col > kCols) {
      cursor.col = 1;
      if (++cursor.row > kRows) {
        faults.push_back("the screen scrolled");
        cursor.row = kRows;
      }
    }
  }

  std::array<Cell, kRows * kCols> cells_;
  int fg_ = 7;
  int bg_ = 0;
  bool bold_ = false;
  bool blink_ = false;
};

// A screen read back either way: through libvterm (UTF-8 runs) or the PC-ANSI model.
class ShownScreen {
 public:
  ShownScreen(PtySession& session, bool pc_ansi) : session_(session), pc_ansi_(pc_ansi) {}
  std::string Text(int row, int col, int len = 1) {
    return pc_ansi_ ? Model().Text(row, col, len) : session_.CellText(row, col, len);
  }
  PcColour Colour(int row, int col) {
    return pc_ansi_ ? Model().at(row, col).colour : session_.CellColour(row, col);
  }
  CursorPos Cursor() { return pc_ansi_ ? Model().cursor : session_.Cursor(); }
  std::string Dump() {
    std::string dump;
    for (int row = 1; row <= kRows; ++row) dump += Text(row, 1, kCols) + "\n";
    return dump;
  }
  const PcAnsiScreen& Model() {
    if (!model_ || decoded_ != session_.Output().size()) {
      model_ = std::make_unique<PcAnsiScreen>(session_.Output());
      decoded_ = session_.Output().size();
    }
    return *model_;
  }

 private:
  PtySession& session_;
  bool pc_ansi_;
  std::unique_ptr<PcAnsiScreen> model_;
  size_t decoded_ = 0;
};

// What one run leaves to compare.
struct RunResult {
  std::vector<std::string> menu_text;
  std::vector<PcColour> menu_colours;
  std::string address_echo;  // the address as the node screen shows it
  std::string nodes;
  std::string route;
  std::string output;
  std::vector<std::string> faults;
};

struct Environment {
  const char* name;
  const char* term;
  const char* lang;
  const char* charmap = nullptr;  // the locale `lang` is made from en_US with this map
};

// Names the case in the test's output, rather than its bytes.
void PrintTo(const Environment& environment, std::ostream* os) { *os << environment.name; }

class Cp437Test : public ::testing::TestWithParam<Environment> {
 protected:
  // Makes the parameter's locale, if it needs one; false (the test skips) when impossible.
  bool MakeLocale() {
    const Environment& env = GetParam();
    if (env.charmap == nullptr) return true;
    locale_.emplace("en_US", env.charmap, env.lang);
    return locale_->made();
  }
  std::string WhyNoLocale() const { return locale_ ? locale_->why_not() : ""; }
  void SetEnvironment(PtyOptions& options, const char* term, const char* lang) const {
    options.env = {{"TERM", term}, {"LANG", lang}};
    if (locale_) options.env["LOCPATH"] = locale_->dir();
  }

  // Starts talwick, keeps the menu, adds the node `address` as typed, and quits. The
  // PC-ANSI terminal leaves the character set question unanswered, so TERM and the locale
  // decide.
  RunResult Run(const char* term, const char* lang, bool pc_ansi, std::string_view address) {
    TempDir dir;
    WriteFile(dir.path() / "TALWICK.CFG", kConfig);
    PtyOptions options;
    options.dir = dir.path();
    options.program = TALWICK_BINARY;
    SetEnvironment(options, term, lang);
    options.answers = !pc_ansi;
    PtySession s(options);
    ShownScreen shown(s, pc_ansi);
    RunResult result;

    auto wait_menu = [&] {
      return s.WaitUntil([&] {
        return shown.Text(10, 24, 12) == "{A}dd a Node" && shown.Cursor() == CursorPos{14, 45};
      });
    };
    auto answer = [&](int row, int col, std::string_view prompt, std::string_view typed) {
      CursorPos field{row, col + static_cast<int>(prompt.size())};
      bool ready = s.WaitUntil([&] {
        return shown.Cursor() == field &&
               shown.Text(row, col, static_cast<int>(prompt.size())) == prompt;
      });
      EXPECT_TRUE(ready) << "no \"" << prompt << "\" at row " << row << "\n" << shown.Dump();
      s.Type(std::string(typed) + "\r");
      return ready;
    };

    if (!wait_menu()) {
      ADD_FAILURE() << "no menu\n" << shown.Dump();
      return result;
    }
    for (int row = 1; row <= kRows; ++row) {
      for (int col = 1; col <= kCols; ++col) {
        result.menu_text.push_back(shown.Text(row, col));
        result.menu_colours.push_back(shown.Colour(row, col));
      }
    }
    s.Type("a\r");
    if (!answer(13, 25, " ", address) || !answer(11, 20, "Is This Correct? ", "")) return result;
    if (!answer(10, 40, "", "")) return result;
    result.address_echo = shown.Text(8, 40, 4);
    for (int row : {12, 14, 16}) {
      if (!answer(row, 40, "", "")) return result;
    }
    if (!answer(18, 18, "Is This Correct? ", "") ||
        !answer(18, 18, "Do You Wish to Add Another Node? {Y/n/q} ", "n")) {
      return result;
    }
    EXPECT_TRUE(wait_menu()) << shown.Dump();
    s.Type("q\r");
    ExitResult exit = s.WaitExit();
    EXPECT_EQ(exit.code, 0) << exit.Describe();
    result.nodes = ReadFile(dir.path() / "NODE.DAT");
    result.route = ReadFile(dir.path() / "ROUTE.FD");
    result.output = s.Output();
    if (pc_ansi) result.faults = shown.Model().faults;
    return result;
  }

  std::optional<MadeLocale> locale_;
};

// Lead bytes of three-byte UTF-8 forms (E0-EF) followed by two continuation bytes: the
// form every box line, shade block and ≈ of the screens takes in UTF-8. Code page 437
// puts Greek letters there, which no screen shows.
bool HasThreeByteUtf8(const std::string& bytes) {
  auto continuation = [](char c) { return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80; };
  for (size_t i = 0; i + 2 < bytes.size(); ++i) {
    auto lead = static_cast<std::uint8_t>(bytes[i]);
    if (lead >= 0xE0 && lead <= 0xEF && continuation(bytes[i + 1]) && continuation(bytes[i + 2])) {
      return true;
    }
  }
  return false;
}

TEST_P(Cp437Test, ShowsTheSameCellsAndStoresTheSameBytes) {
  const Environment& env = GetParam();
  if (!MakeLocale()) GTEST_SKIP() << WhyNoLocale();
  RunResult utf8 = Run("xterm-256color", "C.UTF-8", false, "caf\xc3\xa9");
  RunResult pc = Run(env.term, env.lang, true, "caf\x82");
  ASSERT_EQ(pc.menu_text.size(), size_t{kRows * kCols});
  ASSERT_EQ(utf8.menu_text.size(), pc.menu_text.size());

  // The reference run really speaks UTF-8; the other one sends no UTF-8 at all.
  EXPECT_TRUE(HasThreeByteUtf8(utf8.output));
  EXPECT_FALSE(HasThreeByteUtf8(pc.output));
  EXPECT_EQ(pc.output.find("\xc3\xa9"), std::string::npos);
  EXPECT_NE(pc.output.find('\xb0'), std::string::npos);  // the shade band's ░ as one byte
  EXPECT_EQ(pc.faults, std::vector<std::string>{});

  int differing = 0;
  for (int i = 0; i < kRows * kCols && differing < 10; ++i) {
    int row = i / kCols + 1, col = i % kCols + 1;
    bool blank = utf8.menu_text[i] == " ";
    bool same = utf8.menu_text[i] == pc.menu_text[i] &&
                (blank ? utf8.menu_colours[i].bg == pc.menu_colours[i].bg
                       : utf8.menu_colours[i] == pc.menu_colours[i]);
    if (!same) {
      ++differing;
      ADD_FAILURE() << "row " << row << " col " << col << ": UTF-8 \"" << utf8.menu_text[i] << "\" "
                    << utf8.menu_colours[i] << ", PC-ANSI \"" << pc.menu_text[i] << "\" "
                    << pc.menu_colours[i];
    }
  }

  // Typed é arrives as one code page 437 byte either way, and is shown and stored so.
  EXPECT_EQ(utf8.address_echo, "CAFé");
  EXPECT_EQ(pc.address_echo, "CAFé");
  EXPECT_EQ(utf8.nodes, std::string("caf\x82") + std::string(12, ' ') + "nnnn");
  EXPECT_EQ(pc.nodes, utf8.nodes);
  EXPECT_FALSE(utf8.route.empty());
  EXPECT_EQ(pc.route, utf8.route);
}

// Ended by a signal, the program gives the terminal back in PC-ANSI terms too.
TEST_P(Cp437Test, ATerminateSignalRestoresInPcAnsiTerms) {
  const Environment& env = GetParam();
  if (!MakeLocale()) GTEST_SKIP() << WhyNoLocale();
  TempDir dir;
  WriteFile(dir.path() / "TALWICK.CFG", kConfig);
  PtyOptions options;
  options.dir = dir.path();
  options.program = TALWICK_BINARY;
  SetEnvironment(options, env.term, env.lang);
  options.answers = false;
  PtySession s(options);
  ShownScreen shown(s, true);
  ASSERT_TRUE(s.WaitUntil([&] { return shown.Cursor() == CursorPos{14, 45}; })) << shown.Dump();
  ::kill(s.pid(), SIGTERM);
  ExitResult exit = s.WaitExit();
  EXPECT_EQ(exit.code, 128 + SIGTERM) << exit.Describe();
  EXPECT_TRUE(s.Output().ends_with("\x1b[0m\x1b[2J\x1b[H"));
  EXPECT_EQ(shown.Model().faults, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Cp437Test,
    ::testing::Values(Environment{"PcAnsiTerm", "pcansi", "C.UTF-8"},
                      Environment{"Ibm437Locale", "xterm", "en_US.IBM437", "IBM437"}),
    [](const ::testing::TestParamInfo<Environment>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talwick::testing
