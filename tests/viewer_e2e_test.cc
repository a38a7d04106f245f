// The supplied viewer VIEWIT.EXE on a real pseudo terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "console/terminal_capabilities.h"
#include "e2e_support.h"
#include "pty_session.h"

namespace talwick::testing {
namespace {

// 174 lines, each naming its number, with code page 437 box lines at the end.
std::string RouteText() {
  std::string text;
  for (int i = 1; i <= 174; ++i) {
    text += "line " + std::to_string(i) + " Send-to 2:250/" + std::to_string(i) + " \xC9\xCD\r\n";
  }
  return text;
}

class ViewerTest : public ::testing::Test {
 protected:
  // `shows_cp437`: the terminal shows code page 437 and says so when asked.
  PtySession& StartViewer(int rows = 25, int cols = 80, bool shows_cp437 = false) {
    PtyOptions options;
    options.program = VIEWIT_BINARY;
    options.args = {"#$*"};  // what the View command passes; the viewer ignores it
    options.dir = dir_.path();
    options.rows = rows;
    options.cols = cols;
    options.shows_cp437 = shows_cp437;
    session_ = std::make_unique<PtySession>(options);
    return *session_;
  }

  // The status line of a 25-row terminal, trailing blanks dropped.
  std::string Status() const {
    std::string row = session_->RowText(session_->rows());
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }

  bool WaitForStatus(const std::string& text) {
    return session_->WaitUntil([&] { return Status() == text; });
  }

  // Leaves with `keys` and checks the terminal came back as it was, the screen empty.
  void ExpectCleanExit(std::string_view keys, int code = 0, int signal = 0) {
    session_->Type(keys);
    ExitResult result = session_->WaitExit();
    ASSERT_TRUE(result.ended) << session_->ScreenText();
    EXPECT_EQ(result.code, code) << result.Describe();
    EXPECT_EQ(result.signal, signal) << result.Describe();
    termios modes = session_->Modes();
    EXPECT_TRUE(modes.c_lflag & ICANON);
    EXPECT_TRUE(modes.c_lflag & ECHO);
    EXPECT_TRUE(modes.c_iflag & ICRNL);
    EXPECT_TRUE(session_->CursorVisible());
    const std::string& output = session_->Output();
    // The shell's screen comes back, scrolling whole again where the viewer's lines had a
    // scroll region: the viewer kept its own screen apart.
    bool region = std::regex_search(output, std::regex("\x1b\\[1;[0-9]+r"));
    EXPECT_TRUE(output.ends_with("\x1b[0m\x1b[?25h" + std::string(region ? "\x1b[r" : "") +
                                 "\x1b[2J\x1b[H" + CapabilitiesOf("xterm").leave_own_screen))
        << output.substr(output.size() > 40 ? output.size() - 40 : 0);
    EXPECT_FALSE(session_->AltScreen());
    for (int row = 1; row <= session_->rows(); ++row) {
      EXPECT_EQ(session_->RowText(row), std::string(session_->cols(), ' ')) << row;
    }
    EXPECT_EQ(session_->Cursor(), (CursorPos{1, 1}));
  }

  ScratchDir dir_;
  std::unique_ptr<PtySession> session_;
};

TEST_F(ViewerTest, FirstScreenShowsTheRouteFileAndItsStatus) {
  WriteFile(dir_.path() / "ROUTE.FD", RouteText());
  PtySession& s = StartViewer();
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 1 of 174")) << s.ScreenText();
  EXPECT_EQ(s.CellText(1, 1, 26), "line 1 Send-to 2:250/1 ╔═ ");
  EXPECT_EQ(s.CellText(24, 1, 28), "line 24 Send-to 2:250/24 ╔═ ");
  ExpectCleanExit("q");
}

// The viewer asks the terminal which character set it shows, as talwick does: a code page
// 437 terminal that calls itself xterm gets the PC's bytes, and keys typed while the answer
// was awaited are its first keys.
TEST_F(ViewerTest, AsksTheTerminalItsCharacterSet) {
  WriteFile(dir_.path() / "ROUTE.FD", RouteText());
  // In time, and after the first screen went out in UTF-8: the answer decides either way.
  for (milliseconds delay : {milliseconds(100), milliseconds(600)}) {
    SCOPED_TRACE(delay.count());
    PtyOptions options;
    options.program = VIEWIT_BINARY;
    options.dir = dir_.path();
    options.env = {{"TERM", "xterm"}, {"LANG", "C.UTF-8"}};
    options.shows_cp437 = true;
    options.answer_delay = delay;
    session_ = std::make_unique<PtySession>(options);
    PtySession& s = *session_;
    ASSERT_TRUE(s.WaitUntil([&] { return s.Output().find("\x1b[6n") != std::string::npos; }));
    s.Type("\x1b[6~");  // PgDn before the answer
    ASSERT_TRUE(s.WaitForText(1, 1, "line 25 Send-to 2:250/25 ╔═ ")) << s.ScreenText();
    if (delay < milliseconds(300)) {
      EXPECT_EQ(s.Output().find("\xe2\x95\x94"), std::string::npos) << "no UTF-8 ╔";
    }
    s.Type("q");
    EXPECT_TRUE(s.WaitExit().ended);
  }
}

// The escape sequences in `output` that ANSI.SYS would not know; the device status
// request of the character set question is one it knows.
std::vector<std::string> NotPcAnsi(const std::string& output) {
  std::vector<std::string> unknown;
  for (size_t i = 0; i < output.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(output[i]);
    if (byte != 0x1B) {
      if (byte < 0x20 && byte != '\r' && byte != '\n') unknown.push_back(std::string(1, output[i]));
      continue;
    }
    size_t end = i + 2;
    while (end < output.size() && (output[end] < 0x40 || output[end] > 0x7E)) ++end;
    std::string params = output.substr(i + 2, end - i - 2);
    char final = end < output.size() ? output[end] : '?';
    bool known =
        output[i + 1] == '[' && params.find_first_not_of("0123456789;") == std::string::npos;
    if (final == 'J') known = known && params == "2";
    if (final == 'K') known = known && params.empty();
    if (final == 'n') known = known && params == "6";
    if (final == 'm') {
      for (size_t at = 0; known && at <= params.size();) {
        size_t next = std::min(params.find(';', at), params.size());
        int n = next == at ? 0 : std::stoi(params.substr(at, next - at));
        known = n == 0 || n == 1 || n == 5 || (n >= 30 && n <= 37) || (n >= 40 && n <= 47);
        at = next + 1;
      }
    }
    if (!known || std::string("HCJKmn").find(final) == std::string::npos) {
      unknown.push_back(output.substr(i, end - i + 1));
    }
    i = end;
  }
  return unknown;
}

// A code page 437 terminal gets only what ANSI.SYS knows, whatever the keys: no
// scrolling by lines, no erase of characters, no cursor visibility.
TEST_F(ViewerTest, CodePage437TerminalsGetOnlyWhatAnsiSysKnows) {
  WriteFile(dir_.path() / "ROUTE.FD", RouteText());
  PtySession& s = StartViewer(25, 80, /*shows_cp437=*/true);
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 1 of 174")) << s.ScreenText();
  EXPECT_EQ(s.CellColour(25, 80).bg, 7) << "the status line grey to its last cell";
  for (const char* keys : {"j", "3j", "k", " ", "/line 4\r", "n", "G", "\x1b[C", "h", "q", "q"}) {
    s.Type(keys);
    ASSERT_TRUE(s.WaitForQuiet(milliseconds(60)));
  }
  ExitResult result = s.WaitExit();
  EXPECT_TRUE(result.ended);
  // The type says xterm: its alternate screen is entered before the question is asked
  // and left as soon as the answer tells a PC-ANSI terminal; nothing else is not PC-ANSI
  // but the insert of a character that puts the status line's last cell in place without
  // a scroll, which the type has.
  TerminalCapabilities xterm = CapabilitiesOf("xterm");
  std::vector<std::string> unknown = NotPcAnsi(s.Output());
  std::erase_if(unknown, [](const std::string& seq) { return seq == "\x1b[D" || seq == "\x1b[@"; });
  EXPECT_EQ(unknown, NotPcAnsi(xterm.enter_own_screen + xterm.leave_own_screen));
  EXPECT_NE(s.Output().find("\x1b[D\x1b[@"), std::string::npos);
  EXPECT_TRUE(s.Output().starts_with(xterm.enter_own_screen + "\x1b[H"));
  EXPECT_EQ(s.Output().find("\xe2\x95\x94"), std::string::npos) << "no UTF-8 ╔";
  EXPECT_NE(s.Output().find("\xc9\xcd"), std::string::npos) << "the PC's own ╔═";
}

TEST_F(ViewerTest, PagesToTheEndAndBack) {
  WriteFile(dir_.path() / "ROUTE.FD", RouteText());
  PtySession& s = StartViewer();
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 1 of 174")) << s.ScreenText();
  s.Type(" ");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 25 of 174")) << s.ScreenText();
  s.Type("\x1b[6~\x1b[6~\x1b[6~\x1b[6~\x1b[6~\x1b[6~\x1b[6~");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 151 of 174")) << s.ScreenText();
  EXPECT_EQ(s.CellText(24, 1, 9), "line 174 ");
  s.Type("\x1b[A");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 150 of 174")) << s.ScreenText();
  s.Type("\x1b[H");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 1 of 174")) << s.ScreenText();
  s.Type("\x1b[F");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 151 of 174")) << s.ScreenText();
  ExpectCleanExit("q");
}

TEST_F(ViewerTest, SearchBringsTheHitIntoViewAndNextGoesOn) {
  std::string text = RouteText();
  text.replace(text.find("line 60 "), 8, "line 60 Files-to ");
  text.replace(text.find("line 90 "), 8, "line 90 files-TO ");
  WriteFile(dir_.path() / "ROUTE.FD", text);
  PtySession& s = StartViewer();
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 1 of 174")) << s.ScreenText();
  s.Type("/Files-to");
  ASSERT_TRUE(WaitForStatus("/Files-to")) << s.ScreenText();
  s.Type("\r");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 60 of 174")) << s.ScreenText();
  EXPECT_EQ(s.CellText(1, 1, 17), "line 60 Files-to ");
  s.Type("n");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 90 of 174")) << s.ScreenText();
  s.Type("n");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 90 of 174  Pattern not found")) << s.ScreenText();
  ExpectCleanExit("q");
}

TEST_F(ViewerTest, FindsTheFileUnderAnySpellingAndFollowsAResize) {
  WriteFile(dir_.path() / "route.fd", RouteText());
  PtySession& s = StartViewer();
  ASSERT_TRUE(WaitForStatus("route.fd  line 1 of 174")) << s.ScreenText();
  s.Resize(10, 60);
  ASSERT_TRUE(WaitForStatus("route.fd  line 1 of 174")) << s.ScreenText();
  EXPECT_EQ(s.CellText(9, 1, 8), "line 9 S");
  ExpectCleanExit("q");
}

TEST_F(ViewerTest, NoRouteFileSaysSoAndLeavesOnAnyKey) {
  PtySession& s = StartViewer();
  ASSERT_TRUE(s.WaitForText(1, 1, "No ROUTE.FD in this directory. Press any key."))
      << s.ScreenText();
  ExpectCleanExit("x");
}

// A FIFO would keep the open waiting for a writer; a directory cannot be shown.
TEST_F(ViewerTest, ARouteFileThatIsNoRegularFileSaysSoAndLeavesOnAnyKey) {
  for (bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a directory");
    std::filesystem::path route = dir_.path() / "ROUTE.FD";
    std::filesystem::remove_all(route);
    ASSERT_EQ(fifo ? ::mkfifo(route.c_str(), 0644) : ::mkdir(route.c_str(), 0755), 0);
    PtySession& s = StartViewer();
    ASSERT_TRUE(s.WaitForText(1, 1, "Cannot read ROUTE.FD: not a regular file. Press any key."))
        << s.ScreenText();
    ExpectCleanExit("x");
  }
}

// Every key, typed one after the other on a 25x80 terminal, and the status line after it.
TEST_F(ViewerTest, KeysMoveSearchAndShowHelp) {
  std::string text = RouteText();
  text.replace(0, 0, std::string(150, '=') + "\r\n");  // a long first line
  WriteFile(dir_.path() / "ROUTE.FD", text);
  PtySession& s = StartViewer();
  auto lines = [](int first) { return "ROUTE.FD  line " + std::to_string(first) + " of 175"; };
  struct Step {
    const char* keys;
    std::string status;
  };
  const Step steps[] = {
      {"", lines(1)},
      {"j", lines(2)},
      {"e", lines(3)},
      {"\r", lines(4)},
      {"\x1b[B", lines(5)},
      {"k", lines(4)},
      {"y", lines(3)},
      {"\x1b[A", lines(2)},
      {"f", lines(26)},
      {"b", lines(2)},
      {" ", lines(26)},
      {"\x1b[6~", lines(50)},
      {"\x1b[5~", lines(26)},
      {"d", lines(39)},  // half of 25 rows, rounded up
      {"u", lines(26)},
      {"G", lines(152)},
      {"g", lines(1)},
      {">", lines(152)},
      {"<", lines(1)},
      {"\x1b[F", lines(152)},
      {"\x1b[H", lines(1)},
      {"50g", lines(50)},
      {"100G", lines(100)},
      {"5j", lines(105)},
      {"3\x1b[A", lines(102)},
      // Line N reads "line N-1 Send-to 2:250/N-1": the long line came first.
      {"g/line 17 s", "/line 17 s"},
      {"\r", lines(18)},
      {"n", lines(18) + "  Pattern not found"},
      {"/250/17\r", lines(18)},  // a new search starts on the first line shown
      {"n", lines(171)},         // 2:250/170 on line 171, put on the top row
      {"N", lines(18)},
      {"?250/2\r", lines(30)},  // a new backward search starts on the last line shown
      {"N", lines(30) + "  Pattern not found"},
      {"n", lines(29)},
      {"g\x1b[C", lines(1) + "  columns 41-120"},
      {"\x1b[C", lines(1) + "  columns 81-160"},
      {"\x1b[C", lines(1) + "  columns 81-160"},
      {"\x1b[D\x1b[D", lines(1)},
      {"h", "Help  line 1 of 41  q leaves the help"},
      {"G", "Help  line 18 of 41  q leaves the help"},
      {"q", lines(1)},
      // Ctrl-C, Escape and a cancelled search change nothing; the keys after them count.
      // ESC and a key, at once or after a pause, is ESC j, which the viewer does not know.
      {"\x03j", lines(2)},
      {"\x1bj", lines(2) + "  no such key"},
      {"/x\x1b", lines(2)},
      {"/x\x03", lines(2)},
      {"7\x1bjj", lines(3)},
      {"Zj", lines(3) + "  no such key"},  // ignored whole: the j does not run
      {"&ALPHA\r", lines(3) + "  no such key"},
  };
  for (const Step& step : steps) {
    s.Type(step.keys);
    ASSERT_TRUE(WaitForStatus(step.status))
        << ::testing::PrintToString(std::string(step.keys)) << "\n"
        << s.ScreenText();
  }
  EXPECT_EQ(s.CellText(1, 1, 10), "line 2 Sen");
  // Ctrl-L sends the whole screen again.
  size_t sent = s.Output().size();
  s.Type("\x0c");
  ASSERT_TRUE(s.WaitUntil([&] { return s.Output().find("\x1b[2J", sent) != std::string::npos; }));
  ASSERT_TRUE(WaitForStatus(lines(3))) << s.ScreenText();
  ExpectCleanExit("q");
}

// The file changes while it is shown: cut short, the viewer says so and shows what is
// left; grown, End shows the new end, and F follows it as lines come until Ctrl-C.
TEST_F(ViewerTest, AFileCutOrGrownWhileOpenIsNoticed) {
  auto lines_of = [](int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) text += "row " + std::to_string(i) + "\r\n";
    return text;
  };
  auto append = [&](const std::string& text) {
    std::ofstream out(dir_.path() / "ROUTE.FD", std::ios::binary | std::ios::app);
    out << text;
  };
  WriteFile(dir_.path() / "ROUTE.FD", lines_of(1, 5000));
  PtySession& s = StartViewer();
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 1 of 5000")) << s.ScreenText();
  s.Type("3001g");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 3001 of 5000")) << s.ScreenText();
  WriteFile(dir_.path() / "ROUTE.FD", lines_of(1, 100));  // cut in place, the same file
  s.Type("j");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 77 of 100  the file is shorter now")) << s.ScreenText();
  EXPECT_EQ(s.RowText(24).substr(0, 8), "row 100 ");
  append(lines_of(101, 130));
  s.Type("G");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 107 of 130")) << s.ScreenText();
  s.Type("gF");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 107 of 130  following the end: Ctrl-C stops"))
      << s.ScreenText();
  append(lines_of(131, 140));
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 117 of 140  following the end: Ctrl-C stops"))
      << s.ScreenText();
  EXPECT_EQ(s.RowText(24).substr(0, 8), "row 140 ");
  s.Type("\x03");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 117 of 140")) << s.ScreenText();
  append(lines_of(141, 150));
  s.Type("k");  // no longer following: the window stays, the new lines wait for End
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 116 of 150")) << s.ScreenText();
  ExpectCleanExit("q");
}

// Written anew at the same size while it is shown, in place or as another file renamed
// over it (as talwick writes it): the size alone would not tell, the time and the file
// at the name do.
TEST_F(ViewerTest, AFileWrittenAnewAtTheSameSizeIsNoticed) {
  auto rows = [](const char* word) {
    std::string text;
    for (int i = 1; i <= 200; ++i) text += std::string(word) + " " + std::to_string(i) + "\r\n";
    return text;
  };
  std::filesystem::path route = dir_.path() / "ROUTE.FD";
  WriteFile(route, rows("row"));
  PtySession& s = StartViewer();
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 1 of 200")) << s.ScreenText();
  s.Type("101g");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 101 of 200")) << s.ScreenText();
  WriteFile(dir_.path() / "ROUTE.NEW", rows("ROW"));
  std::filesystem::rename(dir_.path() / "ROUTE.NEW", route);
  s.Type("j");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 102 of 200  the file has changed")) << s.ScreenText();
  EXPECT_EQ(s.CellText(1, 1, 8), "ROW 102 ");
  // In place: the same file, its time set apart from the one it had.
  WriteFile(route, rows("wor"));
  const struct timespec times[] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, route.c_str(), times, 0), 0);
  s.Type("j");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 103 of 200  the file has changed")) << s.ScreenText();
  EXPECT_EQ(s.CellText(1, 1, 8), "wor 103 ");
  ExpectCleanExit("q");
}

// 40x10: the messages show and the help wraps, the last of it reached by paging.
TEST_F(ViewerTest, ANarrowScreenShowsEveryMessageAndAllTheHelp) {
  WriteFile(dir_.path() / "ROUTE.FD", RouteText());
  PtySession& s = StartViewer(10, 40);
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 1 of 174")) << s.ScreenText();
  s.Type("/zzz\r");
  ASSERT_TRUE(WaitForStatus("line 1 of 174  Pattern not found")) << s.ScreenText();
  s.Type("h");
  ASSERT_TRUE(s.WaitUntil([&] { return Status().starts_with("Help  line 1 of "); }))
      << s.ScreenText();
  s.Type("G");
  ASSERT_TRUE(s.WaitUntil([&] {
    return s.ScreenText().find("it does nothing.") != std::string::npos;
  })) << s.ScreenText();
  ExpectCleanExit("qq");
}

TEST_F(ViewerTest, EveryQuitKeyLeaves) {
  WriteFile(dir_.path() / "ROUTE.FD", RouteText());
  for (const char* keys : {"q", "Q", ":q", ":Q", "ZZ"}) {
    SCOPED_TRACE(keys);
    PtySession& s = StartViewer();
    ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 1 of 174")) << s.ScreenText();
    ExpectCleanExit(keys);
  }
}

// A search through a file too large to search in an instant, cancelled by the Ctrl-C
// typed right behind it; the key after that still counts.
TEST_F(ViewerTest, CtrlCCancelsARunningSearch) {
  std::string text;
  for (int i = 0; i < 400000; ++i) text += "Send-to 1:234/" + std::to_string(i) + "\r\n";
  WriteFile(dir_.path() / "ROUTE.FD", text);
  PtySession& s = StartViewer();
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 1 of 400000")) << s.ScreenText();
  s.Type("/Files-to\r\x03j");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 2 of 400000")) << s.ScreenText();
  EXPECT_NE(s.Output().find("Search cancelled"), std::string::npos);
  s.Type("/Files-to\r");
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 2 of 400000  Pattern not found")) << s.ScreenText();
  ExpectCleanExit("q");
}

// A sparse file of 1 TiB without a line end: going through it would take minutes. The
// first page shows at once, and the keys are answered while the viewer indexes.
TEST_F(ViewerTest, AnswersTheKeysWhileAHugeFileIsIndexed) {
  constexpr off_t kTebibyte = off_t{1} << 40;
  std::filesystem::path route = dir_.path() / "ROUTE.FD";
  int fd = ::open(route.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  bool sparse = ::ftruncate(fd, kTebibyte) == 0;
  struct stat info {};
  sparse = sparse && ::fstat(fd, &info) == 0 && info.st_blocks < 1024;
  ::close(fd);
  if (!sparse) GTEST_SKIP() << "the temporary file system keeps no sparse file of 1 TiB";
  PtySession& s = StartViewer();
  // Each key is answered by the status line (a number typed shows on it), within a
  // fraction of the minutes the whole file would take.
  const std::pair<const char*, const char*> steps[] = {
      {"", "ROUTE.FD  line 1"},
      {"5", "ROUTE.FD  line 1  5"},
      {"\x03", "ROUTE.FD  line 1"},
      {"j5", "ROUTE.FD  line 1  5"},
      {" ", "ROUTE.FD  line 1"},
      {"G", "ROUTE.FD  end of the file"},
      {"k5", "ROUTE.FD  end of the file  5"},
      {"g", "ROUTE.FD  line 1"},
      {"=", "ROUTE.FD  line 1  not read so far yet: try again in a moment"},
      {"50p", "ROUTE.FD  line 1  not read so far yet: try again in a moment"},
      {"g", "ROUTE.FD  line 1"},
  };
  for (const auto& [keys, status] : steps) {
    s.Type(keys);
    ASSERT_TRUE(WaitForStatus(status)) << keys << "\n" << s.ScreenText();
  }
  ExpectCleanExit("q");
}

TEST_F(ViewerTest, HangUpEndsTheViewer) {
  WriteFile(dir_.path() / "ROUTE.FD", RouteText());
  PtySession& s = StartViewer();
  ASSERT_TRUE(WaitForStatus("ROUTE.FD  line 1 of 174")) << s.ScreenText();
  s.HangUp();
  ExitResult result = s.WaitExit();
  EXPECT_TRUE(result.ended) << result.Describe();
  EXPECT_EQ(result.signal, 0) << result.Describe();
}

}  // namespace
}  // namespace talwick::testing
