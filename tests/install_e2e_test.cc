// What `cmake --install` leaves a sysop with: talwick on the PATH, its viewer in the
// helper directory, the manual pages compressed, the README with its picture, the
// copyright file and the changelog, and nothing else; and a V that works from the
// installed files alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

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

  ScratchDir prefix_;
};

TEST_F(InstallTest, InstallsTheProgramsTheManPagesAndTheDocumentsOnly) {
  std::set<std::string> expected = {"bin/talwick",
                                    "libexec/talwick/VIEWIT.EXE",
                                    "share/doc/talwick/README.md.gz",
                                    "share/bash-completion/completions/talwick",
                                    "share/doc/talwick/menu.svg",
                                    "share/doc/talwick/copyright",
                                    "share/doc/talwick/changelog.gz",
                                    "share/lintian/overrides/talwick"};
  std::vector<fs::path> pages;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(TALWICK_SOURCE_DIR) / "doc")) {
    if (entry.path().extension() == ".1") pages.push_back(entry.path());
  }
  ASSERT_FALSE(pages.empty());
  for (const fs::path& page : pages) {
    expected.insert("share/man/man1/" + page.filename().string() + ".gz");
  }
  EXPECT_EQ(InstalledFiles(), expected);
  for (const char* program : {"bin/talwick", "libexec/talwick/VIEWIT.EXE"}) {
    fs::perms perms = fs::status(prefix_.path() / program).permissions();
    EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none) << program;
  }
}

// Each manual page is its source, compressed as Debian wants: gzip -9 with neither the
// file name nor a time stamp in its header, so that a rebuild gives the same bytes.
TEST_F(InstallTest, ManPagesAreTheirSourcesCompressedWithoutNameOrTime) {
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(TALWICK_SOURCE_DIR) / "doc")) {
    if (entry.path().extension() != ".1") continue;
    fs::path installed =
        prefix_.path() / "share/man/man1" / (entry.path().filename().string() + ".gz");
    SCOPED_TRACE(installed.string());
    std::string gzipped = ReadFile(installed);
    ASSERT_GE(gzipped.size(), 10u);
    EXPECT_EQ(gzipped.substr(0, 3), std::string("\x1f\x8b\x08"));
    EXPECT_EQ(gzipped[3] & 0x08, 0) << "the header names the file";
    EXPECT_EQ(gzipped.substr(4, 4), std::string(4, '\0')) << "the header holds a time";
    EXPECT_EQ(gzipped[8], 2) << "not compressed at the best level (-9)";
    std::string compare =
        "gzip -dc '" + installed.string() + "' | cmp -s - '" + entry.path().string() + "'";
    EXPECT_EQ(std::system(compare.c_str()), 0) << compare;
  }
}

// The installed README is the sysop's: compressed as the manual pages are, nothing about
// building, testing or benchmarking, and its links lead to installed files (or out to
// the web).
TEST_F(InstallTest, InstalledReadmeIsTheSysopsAndLinksOnlyToInstalledFiles) {
  fs::path doc = prefix_.path() / "share/doc/talwick";
  std::string gzipped = ReadFile(doc / "README.md.gz");
  ASSERT_GE(gzipped.size(), 10u);
  EXPECT_EQ(gzipped.substr(0, 3), std::string("\x1f\x8b\x08"));
  EXPECT_EQ(gzipped.substr(4, 4), std::string(4, '\0')) << "the header holds a time";
  EXPECT_EQ(gzipped[8], 2) << "not compressed at the best level (-9)";
  fs::path readme_file = prefix_.path() / "README.md";
  std::string unpack =
      "gzip -dc '" + (doc / "README.md.gz").string() + "' > '" + readme_file.string() + "'";
  ASSERT_EQ(std::system(unpack.c_str()), 0) << unpack;
  std::string readme = ReadFile(readme_file);
  fs::remove(readme_file);
  for (std::string_view developers : {"scripts/test", "scripts/start", "bench/run", "ctest",
                                      "cpack", "source tree only", "PERFORMANCE.md"}) {
    EXPECT_EQ(readme.find(developers), std::string::npos) << developers;
  }
  for (std::string_view sysops : {"## First steps", "## Scripts and cron", "## Terminals",
                                  "## When something goes wrong", "--drop ADDRESS"}) {
    EXPECT_NE(readme.find(sysops), std::string::npos) << sysops;
  }
  std::regex link(R"(\]\(([^)\s]+)\))");
  int local = 0;
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), link);
       it != std::sregex_iterator(); ++it) {
    std::string target = (*it)[1];
    if (target.find("://") != std::string::npos || target.starts_with("#")) continue;
    ++local;
    EXPECT_TRUE(fs::is_regular_file(doc / target)) << target;
  }
  EXPECT_GT(local, 0) << "the README links to no installed file at all";
}

// The sysop's PATH knows no VIEWIT.EXE: the installed talwick finds the one in its helper
// directory, relative to its own, under whatever prefix it was installed.
TEST_F(InstallTest, ViewWorksFromTheInstalledFilesAlone) {
  ScratchDir mailer;
  ScratchDir empty_path;
  WriteFile(mailer.path() / "TALWICK.CFG", kConfig);
  WriteFile(mailer.path() / "ROUTE.FD", ";first line of the route file\r\nSend-to 2:250/1\r\n");

  PtyOptions options;
  options.program = prefix_.path() / "bin" / "talwick";
  options.dir = mailer.path();
  options.env["PATH"] = empty_path.path().string();
  PtySession s(options);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cursor() == CursorPos{14, 45}; })) << s.ScreenText();
  s.Type("V\r");
  ASSERT_TRUE(s.WaitForText(25, 1, "ROUTE.FD  line 1 of 2")) << s.ScreenText();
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
