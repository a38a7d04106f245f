/*
 * Tests the three console commands for the route file, Make, Backup and Refresh, by the files they
 * leave in a scratch directory and the screens they show. The fixture binds the commands to one
 * console, configuration and settable date, so a test only types keys, calls a command and
 * compares. A prompt reached with nothing left to type throws TerminalLost, which the tests use to
 * stop at that prompt and inspect it. Screens come from the live console, from the copy kept
 * during a timed pause, or from those sent to the terminal.
 */
#include "dialogs/make_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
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

// The editor screen's picture alone, as the dialog draws it under its lines.
Screen EditorPicture() {
  Screen screen;
  PictureState state;
  screen.Clear(Colour{});
  InterpretPicture(screen, state, SCR3());
  return screen;
}

// The route text expected for the nodes of StoreExampleNodes under the fixture's address and board
// name. A change to either of those needs a change to this file too. It is read from the source
// tree, so the build has to define TALWICK_SOURCE_DIR.
std::string WorkedExample() {
  return ReadWholeFile(fs::path(TALWICK_SOURCE_DIR) / "src/route/testdata/worked_example.fd");
}

class MakeCommandTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    terminal.Watch(console.screen);
  }

  void Make(MakeAnswer answer = MakeAnswer::kAsk) {
    MakeRouteFile(console, disk_, configuration, answer);
  }
  void Backup() { BackupRouteFile(console, disk_, clock); }
  void Refresh() { RefreshRouteFile(console, disk_, configuration, clock); }

  // The two nodes have opposite flags in each position, YNYN and NYNY, so that mixing up the nodes
  // or shifting a flag cannot go unnoticed in the route text.
  void StoreExampleNodes() {
    NodeRecord first, second;
    SetAddress(first, "1:234/100");
    first.holdA = 'Y', first.holdB = 'N', first.holdC = 'Y', first.holdD = 'N';
    SetAddress(second, "1:234/200");
    second.holdA = 'N', second.holdB = 'Y', second.holdC = 'N', second.holdD = 'Y';
    AppendNodes(disk_, {first, second});
  }
  fs::path File(std::string_view name) const { return dir_ / name; }
  // Names keep their spelling on disk, so comparing the set also shows whether a file was reused
  // or a second one made in another letter case. The set sorts them, as directory order is not
  // fixed.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  // The screen as it stood while the 2-second pause waited.
  Screen DuringPause() const {
    // A failed EXPECT does not end the test, so the empty case is handled below before back() is
    // called, which is undefined on an empty vector.
    EXPECT_EQ(terminal.timed_waits.size(), 1u);
    return terminal.timed_waits.empty() ? Screen{} : terminal.timed_waits.back();
  }
  void ExpectLeftClearedInGrey() const {
    EXPECT_TRUE(Blank(console.screen));
    EXPECT_EQ(console.colour, kLightGrey);
  }

  // Declared before the console, which is constructed from it; members are built in the order they
  // are declared.
  FakeTerminal terminal;
  Console console{terminal, Charset::kUtf8};
  DateTime today{2024, 3, 5, 12, 0, 0};
  Configuration configuration{"1:234/567", "The Example Board", ""};
  // Reads the member at each call, so a test changes the date by assigning to today.
  Clock clock = [this] { return today; };
};

TEST_F(MakeCommandTest, ConfirmationScreenTextsAndColours) {
  // Nobody types: the dialog waits at its prompt, and the test looks at it there.
  EXPECT_THROW(Make(), TerminalLost);
  const Screen& screen = console.screen;
  EXPECT_EQ(Text(screen, 10, 25, 11), "[Q] to Quit");
  EXPECT_EQ(Text(screen, 11, 25, 20), "[Y] to Make The file");
  for (int row : {10, 11}) {
    EXPECT_EQ(screen.at(row, 25).colour, kWhite);
    EXPECT_EQ(screen.at(row, 26).colour, kYellow);
    EXPECT_EQ(screen.at(row, 27).colour, kWhite);
    // Column 35 is the t of Quit on row 10 and the e of Make on row 11: the text after the bracket
    // stays white, and only the key letter is yellow.
    EXPECT_EQ(screen.at(row, 35).colour, kWhite);
  }
  EXPECT_EQ(screen.cursor_row(), 11);
  EXPECT_EQ(screen.cursor_col(), 45);  // right after the prompt, nothing added
  EXPECT_FALSE(fs::exists(File("ROUTE.FD")));
}

TEST_F(MakeCommandTest, YesBuildsAndWritesTheRouteFile) {
  StoreExampleNodes();
  terminal.Type("y\r");
  Make();
  EXPECT_EQ(ReadWholeFile(File("ROUTE.FD")), WorkedExample());

  // "Done!....." stands alone on the cleared screen during the pause.
  Screen done = DuringPause();
  EXPECT_EQ(Text(done, 15, 25, 10), "Done!.....");
  EXPECT_EQ(done.at(15, 25).colour, kWhite);
  // Neither the dialog on row 10 nor the progress line on row 14 is left, because the screen is
  // cleared before the route file is built.
  EXPECT_EQ(Text(done, 10, 25, 11), std::string(11, ' '));
  EXPECT_EQ(Text(done, 14, 25, 24), std::string(24, ' '));
  ExpectLeftClearedInGrey();
}

// The progress line reaches the terminal before the build, with the dialog still above it.
TEST_F(MakeCommandTest, ProgressLineIsShownWhileTheTextIsBuilt) {
  terminal.Type("Y\r");
  Make();
  bool shown = false;
  // Both lines must be on the same sent screen. If the dialog cleared the screen before presenting
  // it, no shot would hold the two together.
  for (const Screen& shot : terminal.sent) {
    if (Text(shot, 14, 25, 24) == "Processing The Info....." &&
        Text(shot, 11, 25, 20) == "[Y] to Make The file") {
      shown = shot.at(14, 25).colour == kWhite;
    }
  }
  EXPECT_TRUE(shown);
}

TEST_F(MakeCommandTest, QuitWritesNothingAndStillSaysDone) {
  // The trailing blank and the lower-case name would both give away a rewrite or a second file.
  WriteWholeFile(File("route.fd"), "old \r\n");
  terminal.Type("q\r");
  Make();
  EXPECT_EQ(ReadWholeFile(File("route.fd")), "old \r\n");
  EXPECT_EQ(Files(), std::set<std::string>{"route.fd"});  // not even NODE.DAT was opened

  Screen done = DuringPause();
  EXPECT_EQ(Text(done, 15, 25, 10), "Done!.....");
  EXPECT_EQ(Text(done, 10, 25, 11), "[Q] to Quit");                      // over the dialog
  // Compared with the bare picture and not with blanks, because on quitting the screen is not
  // cleared before "Done!....." and the picture still stands on this row.
  EXPECT_EQ(Text(done, 14, 25, 24), Text(EditorPicture(), 14, 25, 24));  // nothing processed
  ExpectLeftClearedInGrey();
}

TEST_F(MakeCommandTest, OtherAnswersRedrawTheDialogWithoutAMessage) {
  terminal.Type("\r");
  terminal.Type("x\r");
  // The whole answer is compared, so YY is not taken as Y.
  terminal.Type("YY\r");
  EXPECT_THROW(Make(), TerminalLost);  // asked a fourth time
  const Screen& screen = console.screen;
  Screen picture = EditorPicture();
  EXPECT_EQ(Text(screen, 11, 25, 20), "[Y] to Make The file");
  // The prompt ends at column 44, so YY was echoed in columns 45 and 46. They must hold what the
  // picture has there.
  EXPECT_EQ(Text(screen, 11, 45, 2), Text(picture, 11, 45, 2));  // the old answer is gone
  EXPECT_EQ(Text(screen, 12, 1, 80), Text(picture, 12, 1, 80));  // and no message
  EXPECT_EQ(screen.cursor_row(), 11);
  EXPECT_EQ(screen.cursor_col(), 45);
  EXPECT_FALSE(fs::exists(File("ROUTE.FD")));
}

TEST_F(MakeCommandTest, MakeAnswerYesSkipsTheConfirmation) {
  Make(MakeAnswer::kYes);  // nothing typed: any prompt would throw
  // No nodes were stored, so a missing list gives the route text of an empty one.
  EXPECT_EQ(ReadWholeFile(File("ROUTE.FD")), RouteText("1:234/567", "The Example Board", {}));
  EXPECT_EQ(Text(DuringPause(), 15, 25, 10), "Done!.....");
  ExpectLeftClearedInGrey();
  // The kYes of the first call is not remembered: the command goes by its argument each time.
  EXPECT_THROW(Make(MakeAnswer::kAsk), TerminalLost);
}

// The backup is the route file with each line's trailing blanks removed, CR LF ended.
TEST_F(MakeCommandTest, BackupForm) {
  struct Case {
    std::string route, backup;
  };
  // A bare LF counts as a line end and comes out as CR LF, and an unended last line gains one. A
  // CR inside a line, leading blanks, tabs and bytes above 127 pass through: "b \n c \r\n" becomes
  // "b\r\n c\r\n". An empty file stays empty.
  const Case cases[] = {
      {"", ""},
      {"last line without end", "last line without end\r\n"},
      {"a  \r\nb \n c \r\n", "a\r\nb\r\n c\r\n"},
      {"   \r\n\r\nx", "\r\n\r\nx\r\n"},
      {"cr\rinside \r\n", "cr\rinside\r\n"},
      {"tab\t \r\n\xff  ", "tab\t\r\n\xff\r\n"},
  };
  for (const Case& c : cases) {
    WriteWholeFile(File("ROUTE.FD"), c.route);
    Backup();
    EXPECT_EQ(ReadWholeFile(File("0305.FD")), c.backup) << '"' << c.route << '"';
    EXPECT_EQ(ReadWholeFile(File("ROUTE.FD")), c.route);  // left in place
  }
}

TEST_F(MakeCommandTest, BackupOfAWrittenRouteFileLosesOnlyTheTrailingBlanks) {
  std::string route = WorkedExample();
  WriteRouteFile(disk_, route);
  // Puts text on the screen first, so that finding it blank afterwards shows that the backup
  // cleared it.
  SetColour(console, kLightGrey);
  WriteText(console, "something on the screen");
  Backup();
  EXPECT_TRUE(Blank(console.screen));
  std::string expected = route;
  // Takes one blank before a line end at a time and searches again, so a run of two goes in two
  // passes.
  for (size_t at; (at = expected.find(" \r\n")) != std::string::npos;) expected.erase(at, 1);
  // Makes sure the example has trailing blanks at all; without them the comparison below would
  // prove nothing about their removal.
  EXPECT_EQ(route.size() - expected.size(), 4u);
  EXPECT_EQ(ReadWholeFile(File("0305.FD")), expected);
  EXPECT_EQ(Files(), (std::set<std::string>{"0305.FD", "ROUTE.FD"}));
}

TEST_F(MakeCommandTest, BackupNameIsMonthAndDayAndIsReplacedOnTheSameDay) {
  WriteWholeFile(File("ROUTE.FD"), "first\r\n");
  Backup();
  WriteWholeFile(File("ROUTE.FD"), "second\r\n");
  Backup();
  EXPECT_EQ(ReadWholeFile(File("0305.FD")), "second\r\n");

  // ROUTE.FD still holds "second", so only the name of the backup changes, to 1215.FD for 15
  // December.
  today = {2024, 12, 15, 23, 59, 59};
  Backup();
  EXPECT_EQ(ReadWholeFile(File("1215.FD")), "second\r\n");

  // Another year, same month and day: the existing backup, whatever its spelling.
  fs::rename(File("1215.FD"), File("1215.fd"));
  today.year = 2031;
  WriteWholeFile(File("ROUTE.FD"), "third\r\n");
  Backup();
  EXPECT_EQ(ReadWholeFile(File("1215.fd")), "third\r\n");
  EXPECT_EQ(Files(), (std::set<std::string>{"0305.FD", "1215.fd", "ROUTE.FD"}));
}

// With no route file, an existing backup of the same day must be neither emptied nor deleted, and
// without one none may appear.
TEST_F(MakeCommandTest, NoRouteFileMeansNoBackup) {
  WriteWholeFile(File("0305.FD"), "an older backup\r\n");
  Backup();
  EXPECT_EQ(ReadWholeFile(File("0305.FD")), "an older backup\r\n");
  std::filesystem::remove(File("0305.FD"));
  Backup();
  EXPECT_TRUE(Files().empty());
}

TEST_F(MakeCommandTest, RouteFileThatCannotBeReadFailsTheBackup) {
  // A directory under the route file's name, in another letter case, is found but cannot be read
  // as a file. That must fail loudly and not pass for having no route file.
  fs::create_directory(File("Route.Fd"));
  EXPECT_THROW(Backup(), RuntimeFailure);
  EXPECT_FALSE(fs::exists(File("0305.FD")));
}

TEST_F(MakeCommandTest, RefreshBacksUpTheOldFileAndWritesTheNewOne) {
  StoreExampleNodes();
  WriteWholeFile(File("ROUTE.FD"), "old ;POLL \r\n");
  Refresh();
  // The backup holds the old text, which shows that it was taken before the new file was written
  // over it.
  EXPECT_EQ(ReadWholeFile(File("0305.FD")), "old ;POLL\r\n");
  EXPECT_EQ(ReadWholeFile(File("ROUTE.FD")), WorkedExample());
  EXPECT_TRUE(Blank(console.screen));
  EXPECT_TRUE(terminal.timed_waits.empty());  // no dialog, no pause
  EXPECT_TRUE(terminal.sent.empty());
}

TEST_F(MakeCommandTest, RefreshWithNoRouteFileWritesOneAndNoBackup) {
  StoreExampleNodes();
  Refresh();
  EXPECT_EQ(ReadWholeFile(File("ROUTE.FD")), WorkedExample());
  EXPECT_EQ(Files(), (std::set<std::string>{"NODE.DAT", "ROUTE.FD"}));
}

TEST_F(MakeCommandTest, RefreshFollowsALinkedRouteFile) {
  StoreExampleNodes();
  fs::create_directory(File("mailer"));
  WriteWholeFile(File("mailer/ROUTE.FD"), "old  \r\n");
  // The link's target is relative, so it is resolved from the directory that holds the link.
  fs::create_symlink("mailer/ROUTE.FD", File("route.fd"));
  Refresh();
  // Replacing the name with a new file would have left a plain file here and the old text in
  // mailer. The write has to reach the target through the link.
  EXPECT_TRUE(fs::is_symlink(File("route.fd")));
  EXPECT_EQ(ReadWholeFile(File("mailer/ROUTE.FD")), WorkedExample());
  // The backup lands beside the link in the main directory, not next to the target in mailer.
  EXPECT_EQ(ReadWholeFile(File("0305.FD")), "old\r\n");
}

}  // namespace
}  // namespace talwick
