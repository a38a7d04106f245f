#include "shell/menu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/runtime_failure.h"
#include "base/scratch_dir_test_support.h"
#include "base/test_files_support.h"
#include "console/fake_terminal.h"
#include "console/palette.h"
#include "console/screen_test_support.h"
#include "nodes/node_list.h"
#include "nodes/node_test_support.h"
#include "pictures/picture.h"
#include "pictures/screens.h"
#include "route/route_text.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

// The menu as a sysop sees it at the prompt: the picture, then the two overlay items.
Screen ExpectedMenu() {
  Screen screen;
  PictureState state;
  screen.Clear(Colour{});
  InterpretPicture(screen, state, SCR1() + "\r\n");
  auto item = [&](int row, std::string_view letter, std::string_view rest) {
    screen.MoveTo(row, 35);
    screen.Put('{', kWhite);
    screen.Put(static_cast<std::uint8_t>(letter[0]), kYellow);
    for (char c : rest) screen.Put(static_cast<std::uint8_t>(c), kWhite);
  };
  item(8, "E", "}dit Nodes");
  item(9, "V", "}iew ROUTE.FD");
  return screen;
}

bool ShowsMenu(const Screen& screen) {
  Screen expected = ExpectedMenu();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      if (row == 14 && col >= 45) continue;  // where the answer was typed
      if (!(screen.at(row, col) == expected.at(row, col))) return false;
    }
  }
  return true;
}

class MenuTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    terminal.Watch(console.screen);
  }
  bool Pass(Console& on) { return MenuPass(on, disk_, {}, clock, fs::path(), make_answer); }
  bool Pass() { return Pass(console); }
  int Run(std::string_view command_line) {
    return RunProgram(console, disk_, clock, fs::path(), command_line);
  }
  fs::path File(std::string_view name) const { return dir_ / name; }
  void StoreNode(std::string_view address) {
    NodeRecord node;
    SetAddress(node, address);
    node.holdA = node.holdB = node.holdC = node.holdD = 'N';
    AppendNodes(disk_, {node});
  }
  void TypeEach(std::initializer_list<const char*> lines) {
    for (const char* line : lines) terminal.Type(line);
  }

  FakeTerminal terminal;
  Console console{terminal, Charset::kUtf8};
  Clock clock = [] { return DateTime{2024, 3, 7, 9, 5, 0}; };
  MakeAnswer make_answer = MakeAnswer::kAsk;
};

TEST_F(MenuTest, DrawsThePictureOverlayAndAnswerField) {
  // Nobody types: the menu waits at its answer field, and the test looks at it there.
  EXPECT_THROW(Pass(), TerminalLost);
  EXPECT_TRUE(ShowsMenu(console.screen));
  EXPECT_EQ(Text(console.screen, 8, 35, 12), "{E}dit Nodes");
  EXPECT_EQ(Text(console.screen, 9, 35, 15), "{V}iew ROUTE.FD");
  EXPECT_EQ(console.screen.cursor_row(), 14);
  EXPECT_EQ(console.screen.cursor_col(), 45);
  EXPECT_EQ(console.colour, kLightBlue);
}

TEST_F(MenuTest, AnswerIsEchoedInLightBlue) {
  terminal.Type("xy\r");
  EXPECT_TRUE(Pass());
  EXPECT_EQ(Text(console.screen, 14, 45, 2), "xy");
  EXPECT_EQ(console.screen.at(14, 45).colour, kLightBlue);
}

// The add path clears the screen before the dialog; a real dialog leaves on "Q" and
// clears it too. Any other answer leaves the menu standing for the next pass.
TEST_F(MenuTest, OnlyTheSingleLetterASelectsAdd) {
  struct Case {
    std::vector<const char*> typed;
    bool adds;
  };
  const Case cases[] = {
      {{"A\r"}, true},     {{"a\r"}, true},    {{" A \r"}, true},       {{"\t a\r"}, true},
      {{"\"a\"\r"}, true}, {{"ADD\r"}, false}, {{"\r"}, false},         {{"AA\r"}, false},
      {{"X\r"}, false},    {{"1\r"}, false},   {{"A,\r", "a\r"}, true},  // refused, asked again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.back());
    FakeTerminal keys;
    Console screen{keys, Charset::kUtf8};
    for (const char* typed : c.typed) keys.Type(typed);
    keys.Type("Q\r");  // for the dialog, if it asks
    EXPECT_TRUE(Pass(screen));
    EXPECT_EQ(Blank(screen.screen), c.adds);
    if (!c.adds) {
      EXPECT_TRUE(ShowsMenu(screen.screen));
    }
  }
}

TEST_F(MenuTest, QuitEndsTheLoop) {
  for (const char* typed : {"Q\r", "q\r", "  q  \r"}) {
    SCOPED_TRACE(typed);
    terminal.Type(typed);
    EXPECT_FALSE(Pass());
    EXPECT_TRUE(Blank(console.screen));
  }
}

TEST_F(MenuTest, RemovesRunitBatEveryPass) {
  WriteWholeFile(File("runit.bat"), "@echo off\r\n");  // as an earlier View left it
  terminal.Type("\r");
  EXPECT_TRUE(Pass());
  EXPECT_FALSE(fs::exists(File("runit.bat")));
  EXPECT_TRUE(ShowsMenu(console.screen));  // and no message about it

  terminal.Type("\r");
  EXPECT_TRUE(Pass());  // none there: no failure, none created
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(MenuTest, RunitBatThatIsALinkIsRemovedNotFollowed) {
  WriteWholeFile(File("target"), "keep\r\n");
  fs::create_symlink("target", File("RUNIT.BAT"));
  terminal.Type("\r");
  EXPECT_TRUE(Pass());
  EXPECT_FALSE(fs::is_symlink(File("RUNIT.BAT")));
  EXPECT_EQ(ReadWholeFile(File("target")), "keep\r\n");
}

TEST_F(MenuTest, DirectoryThatCannotBeWrittenFails) {
  fs::remove_all(dir_);  // opened, then gone: nothing can be created there, even by root
  terminal.Type("\r");
  EXPECT_THROW(Pass(), RuntimeFailure);
}

TEST_F(MenuTest, WriteProtectedDirectoryFails) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a write-protected directory";
  ::chmod(dir_.c_str(), 0555);
  terminal.Type("\r");
  EXPECT_THROW(Pass(), RuntimeFailure);
}

TEST_F(MenuTest, MakeAsksFirstUntilMakeAnswerIsYes) {
  TypeEach({"m\r", "Q\r"});  // the confirmation takes the Q
  EXPECT_TRUE(Pass());
  EXPECT_FALSE(fs::exists(File("ROUTE.FD")));

  make_answer = MakeAnswer::kYes;
  terminal.Type("M\r");  // nothing more typed: a confirmation would throw
  EXPECT_TRUE(Pass());
  EXPECT_TRUE(fs::exists(File("ROUTE.FD")));
  EXPECT_FALSE(fs::exists(File("0307.FD")));  // M backs nothing up
  EXPECT_TRUE(Blank(console.screen));
}

// The keys after the choice answer a real drop or edit dialog.
TEST_F(MenuTest, DropWithYesBacksUpAndRemakes) {
  StoreNode("1:2/3");
  StoreNode("1:2/4");
  WriteWholeFile(File("route.fd"), "old\r\n");
  make_answer = MakeAnswer::kYes;
  TypeEach({"D\r", "1:2/3\r", "Y\r", "y\r"});
  EXPECT_TRUE(Pass());
  EXPECT_EQ(ReadWholeFile(File("0307.FD")), "old\r\n");
  EXPECT_NE(ReadWholeFile(File("route.fd")), "old\r\n");
}

TEST_F(MenuTest, DropWithoutYesLeavesTheRouteFileAndGreyScreen) {
  WriteWholeFile(File("ROUTE.FD"), "old\r\n");
  TypeEach({"d\r", "Q\r"});
  EXPECT_TRUE(Pass());
  EXPECT_EQ(ReadWholeFile(File("ROUTE.FD")), "old\r\n");
  EXPECT_FALSE(fs::exists(File("0307.FD")));
  EXPECT_TRUE(Blank(console.screen));
  EXPECT_EQ(console.colour, kLightGrey);
}

TEST_F(MenuTest, EditNotLeftWithQuitRemakesWithoutAsking) {
  StoreNode("1:2/3");
  WriteWholeFile(File("ROUTE.FD"), "old\r\n");
  TypeEach({"e\r", "1:2/3\r", "Y\r", "Y\r", "Y\r", "Y\r", "\r", "N\r"});
  EXPECT_TRUE(Pass());
  EXPECT_EQ(make_answer, MakeAnswer::kYes);
  EXPECT_EQ(ReadWholeFile(File("0307.FD")), "old\r\n");
  EXPECT_NE(ReadWholeFile(File("ROUTE.FD")), "old\r\n");
}

TEST_F(MenuTest, EditLeftWithQuitBacksUpAndWritesNothing) {
  make_answer = MakeAnswer::kYes;
  TypeEach({"E\r", "Q\r"});
  EXPECT_TRUE(Pass());
  EXPECT_EQ(make_answer, MakeAnswer::kAsk);
  EXPECT_FALSE(fs::exists(File("ROUTE.FD")));
  EXPECT_FALSE(fs::exists(File("0307.FD")));
}

TEST_F(MenuTest, InstallOnlyAsTheWholeCommandLine) {
  struct Case {
    const char* line;
    bool asks;
  };
  const Case cases[] = {{"INSTALL", true},    {"install", true},   {"InStAlL", true},
                        {"   install", true}, {"INSTALL ", false}, {"INSTALL X", false},
                        {"", false},          {"   ", false},      {"INSTAL", false},
                        {"\tINSTALL", false}, {"XINSTALL", false}, {"INSTALLX", false}};
  for (const Case& c : cases) EXPECT_EQ(AsksForSetUp(c.line), c.asks) << '"' << c.line << '"';
}

TEST_F(MenuTest, RunLoadsTheConfigurationAndQuitEndsCleared) {
  WriteWholeFile(File("TALWICK.CFG"), "1:2/3\r\nThe Board\r\nJane Doe\r\n");
  WriteWholeFile(File("RUNIT.BAT"), "x\r\n");
  TypeEach({"add\r", "m\r", "y\r", "q\r"});
  EXPECT_EQ(Run("INSTALL X"), 0);
  EXPECT_EQ(ReadWholeFile(File("ROUTE.FD")), RouteText("1:2/3", "The Board", {}));
  EXPECT_FALSE(fs::exists(File("RUNIT.BAT")));
  EXPECT_FALSE(fs::exists(File("error.txt")));
  EXPECT_TRUE(Blank(console.screen));
  EXPECT_EQ(console.colour, kLightGrey);
  EXPECT_EQ(console.screen.cursor_row(), 1);
  EXPECT_EQ(console.screen.cursor_col(), 1);
  ASSERT_FALSE(terminal.sent.empty());
  EXPECT_TRUE(ShowsMenu(terminal.sent.front()));
}

// The terminal is cleared in its own colours on the way out: the cleared screen is never
// sent, which on a terminal without back colour erase would cost a blank for every cell.
TEST_F(MenuTest, QuitSendsNoClearedScreen) {
  WriteWholeFile(File("TALWICK.CFG"), "1:2/3\r\nThe Board\r\nJane Doe\r\n");
  terminal.set_erases_in_colour(false);
  TypeEach({"q\r"});
  EXPECT_EQ(Run(""), 0);
  EXPECT_TRUE(Blank(console.screen));
  ASSERT_FALSE(terminal.sent.empty());
  EXPECT_TRUE(ShowsMenu(terminal.sent.back()));
}

TEST_F(MenuTest, FailureInACommandEndsInTheTrap) {
  WriteWholeFile(File("TALWICK.CFG"), "1:2/3\r\nThe Board\r\nJane Doe\r\n");
  fs::create_directory(File("ROUTE.FD"));  // the route file cannot be written
  TypeEach({"M\r", "Y\r", " ", "Q\r"});
  EXPECT_EQ(Run(""), 0);
  EXPECT_EQ(ReadWholeFile(File("error.txt")).substr(0, 21), "There was a Error On ");
  EXPECT_EQ(terminal.Read(0), "Q\r");  // the menu never asked again
}

TEST_F(MenuTest, LostTerminalIsNotCaught) {
  WriteWholeFile(File("TALWICK.CFG"), "1:2/3\r\n");
  EXPECT_THROW(Run(""), TerminalLost);
  EXPECT_FALSE(fs::exists(File("error.txt")));
}

}  // namespace
}  // namespace talwick
