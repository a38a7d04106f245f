// What `cmake --install` leaves a sysop with: the two programs, the man page and the
// README, and nothing else; and a V that works from the installed files alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "e2e_support.h"
#include "pty_session.h"

namespace talwick::testing {
namespace {

namespace fs = std::filesystem;

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string command = std::string("'") + CMAKE_COMMAND + "' --install '" + TALWICK_BUILD_DIR +
                          "' --prefix '" + prefix_.path().string() + "' >'" +
                          (prefix_.path() / "install.log").string() + "' 2>&1";
    int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << command << "\n" << ReadFile(prefix_.path() / "install.log");
    fs::remove(prefix_.path() / "install.log");
  }

  // Every file under the prefix, relative to it.
  std::set<std::string> InstalledFiles() const {
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix_.path())) {
      if (!entry.is_directory()) files.insert(fs::relative(entry.path(), prefix_.path()));
    }
    return files;
  }

  TempDir prefix_;
};

TEST_F(InstallTest, InstallsTheProgramsTheManPageAndTheReadmeOnly) {
  std::set<std::string> expected = {"bin/talwick", "bin/VIEWIT.EXE", "share/man/man1/talwick.1",
                                    "share/doc/talwick/README.md"};
  EXPECT_EQ(InstalledFiles(), expected);
  for (const char* program : {"bin/talwick", "bin/VIEWIT.EXE"}) {
    fs::perms perms = fs::status(prefix_.path() / program).permissions();
    EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none) << program;
  }
}

// The sysop's PATH knows no VIEWIT.EXE: the installed talwick finds the one beside it.
TEST_F(InstallTest, ViewWorksFromTheInstalledFilesAlone) {
  TempDir mailer;
  TempDir empty_path;
  WriteFile(mailer.path() / "TALWICK.CFG", kConfig);
  WriteFile(mailer.path() / "ROUTE.FD", ";first line of the route file\r\nSend-to 2:250/1\r\n");

  PtyOptions options;
  options.program = prefix_.path() / "bin" / "talwick";
  options.dir = mailer.path();
  options.env["PATH"] = empty_path.path().string();
  PtySession s(options);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cursor() == CursorPos{14, 45}; })) << s.ScreenText();
  s.Type("V\r");
  ASSERT_TRUE(s.WaitForText(25, 1, "ROUTE.FD  lines 1-2 of 2")) << s.ScreenText();
  EXPECT_EQ(s.CellText(1, 1, 29), ";first line of the route file");

  s.Type("q");
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cursor() == CursorPos{14, 45}; })) << s.ScreenText();
  s.Type("Q\r");
  ExitResult result = s.WaitExit();
  ASSERT_TRUE(result.ended) << s.ScreenText();
  EXPECT_EQ(result.code, 0) << result.Describe();
}

}  // namespace
}  // namespace talwick::testing
