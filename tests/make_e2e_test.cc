// The menu's M on a real terminal: the confirmation screen, "Done!....." and the route
// file it writes, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "e2e_support.h"
#include "prompt_steps.h"

namespace talwick::testing {
namespace {

namespace fs = std::filesystem;

constexpr PcColour kWhite{15, 0, false};
constexpr PcColour kYellow{14, 0, false};

// The configuration and node list of the worked example route file.
constexpr std::string_view kExampleConfig = "1:234/567\r\nThe Example Board\r\nSam Sysop\r\n";

std::string Record(std::string address, std::string_view flags) {
  address.resize(16, ' ');
  return address + std::string(flags);
}

std::string ExampleNodes() { return Record("1:234/100", "YNYN") + Record("1:234/200", "NYNY"); }

std::string WorkedExample() {
  return ReadFile(fs::path(TALWICK_SOURCE_DIR) / "src/route/testdata/worked_example.fd");
}

class MakeTest : public ProgramTest {
 protected:
  void SetUp() override {
    WriteFile(File("TALWICK.CFG"), kExampleConfig);
    WriteFile(File("NODE.DAT"), ExampleNodes());
    ASSERT_EQ(ExampleNodes().size(), 40u);
    PtySession& s = StartTalwick();
    ASSERT_TRUE(Choose(s, "m"));
  }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // The two lines of the confirmation, in their colours, with the cursor after the prompt.
  static ::testing::AssertionResult ConfirmationShown(PtySession& s) {
    if (!s.WaitUntil([&] {
          return s.CellText(11, 25, 20) == "[Y] to Make The file" &&
                 s.Cursor() == CursorPos{11, 45};
        })) {
      return ::testing::AssertionFailure() << "no confirmation\n" << s.ScreenText();
    }
    return ::testing::AssertionSuccess();
  }

  static void ExpectConfirmationLines(PtySession& s) {
    EXPECT_EQ(s.CellText(10, 25, 11), "[Q] to Quit");
    EXPECT_EQ(s.CellText(11, 25, 20), "[Y] to Make The file");
    for (int row : {10, 11}) {
      EXPECT_EQ(s.CellColour(row, 25), kWhite) << "row " << row;
      EXPECT_EQ(s.CellColour(row, 26), kYellow) << "row " << row;
      int end = row == 10 ? 36 : 45;
      for (int col = 27; col < end; ++col) {
        if (s.CellText(row, col) == " ") continue;  // a blank's foreground is unseen
        EXPECT_EQ(s.CellColour(row, col), kWhite) << "row " << row << " col " << col;
      }
    }
  }

  void ExpectQuitsCleanly() {
    PtySession& s = *session_;
    s.Type("q\r");  // ends the pause; the menu takes it
    ExitResult result = s.WaitExit();
    EXPECT_EQ(result.code, 0) << result.Describe() << "\n" << s.ScreenText();
  }
};

TEST_P(MakeTest, YesWritesTheWorkedExampleAndSaysDone) {
  PtySession& s = *session_;
  ASSERT_TRUE(ConfirmationShown(s));
  ExpectConfirmationLines(s);
  // The editor screen stands behind the two lines.
  EXPECT_NE(s.RowText(1), std::string(80, ' ')) << s.ScreenText();

  // An answer other than Y or Q shows the confirmation again, the field emptied.
  s.Type("x\r");
  EXPECT_TRUE(s.WaitForQuiet(milliseconds(300)));
  EXPECT_EQ(s.Cursor(), (CursorPos{11, 45})) << s.ScreenText();
  EXPECT_EQ(s.CellText(11, 45, 3), "   ") << s.ScreenText();
  ExpectConfirmationLines(s);
  EXPECT_FALSE(fs::exists(File("ROUTE.FD")));

  s.Type("y\r");
  ASSERT_TRUE(WaitForDone(s));
  EXPECT_EQ(s.CellColour(15, 25), kWhite);
  for (int row = 1; row <= s.rows(); ++row) {  // after a build it stands on a cleared screen
    if (row == 15) continue;
    EXPECT_EQ(s.RowText(row), std::string(80, ' ')) << s.ScreenText();
  }
  EXPECT_EQ(ReadFile(File("ROUTE.FD")), WorkedExample());
  // M takes no backup, and the node list is only read.
  EXPECT_EQ(Files(), (std::set<std::string>{"NODE.DAT", "ROUTE.FD", "TALWICK.CFG"}));
  EXPECT_EQ(ReadFile(File("NODE.DAT")), ExampleNodes());
  ExpectQuitsCleanly();
}

TEST_P(MakeTest, QuitWritesNothingButSaysDoneOverTheConfirmation) {
  PtySession& s = *session_;
  ASSERT_TRUE(ConfirmationShown(s));
  s.Type("q\r");
  ASSERT_TRUE(WaitForDone(s));
  EXPECT_EQ(s.CellColour(15, 25), kWhite);
  ExpectConfirmationLines(s);  // still there under the message
  EXPECT_FALSE(fs::exists(File("ROUTE.FD")));

  // The pause runs out by itself and the menu comes back; nothing was written meanwhile.
  ASSERT_TRUE(s.WaitUntil([&] { return MenuShown(s); }, milliseconds(5000))) << s.ScreenText();
  EXPECT_EQ(Files(), (std::set<std::string>{"NODE.DAT", "TALWICK.CFG"}));
  ExpectQuitsCleanly();
}

INSTANTIATE_TEST_SUITE_P(Terminals, MakeTest, ::testing::Values(25, 24), RowsName);

}  // namespace
}  // namespace talwick::testing
