/*
 * Puts configuration files into a scratch directory byte for byte and checks what the reader makes
 * of them, then checks the writer by the exact bytes it leaves. Tests touch the files directly
 * through dir_, while the code under test reaches them through disk_; both have to stand for the
 * same directory, or nothing written here would be found. Besides ordinary lines, the cases cover
 * the borders between reads, huge files, letter case of the name and failures.
 */
#include "config/config_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/runtime_failure.h"
#include "base/scratch_dir_test_support.h"
#include "base/test_files_support.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

class ConfigFileTest : public ScratchDirTest {
 protected:
  // Bytes go in unchanged, so each test controls its line ends itself. The `name` argument changes
  // only the spelling on disk; the loader is never told of it.
  void WriteConfig(const std::string& bytes, const char* name = "TALWICK.CFG") {
    WriteWholeFile(dir_ / name, bytes);
  }
};

struct LoadCase {
  // Names the case in the failure output through SCOPED_TRACE, since all cases share the same
  // expectations.
  const char* what;
  std::string bytes;
  // What the three lines must load as; an empty string stands both for an empty line and for a
  // missing one.
  std::string address, bbs, sysop;
};

TEST_F(ConfigFileTest, LoadsLinesOneToThree) {
  const LoadCase cases[] = {
      {"three lines", "1:234/567\r\nThe Board\r\nJane Doe\r\n", "1:234/567", "The Board",
       "Jane Doe"},
      {"two lines leave the sysop empty", "1:2/3\r\nBoard\r\n", "1:2/3", "Board", ""},
      {"one line without a line end", "1:2/3", "1:2/3", "", ""},
      {"lines after the third are ignored", "a\r\nb\r\nc\r\nd\r\ne\r\n", "a", "b", "c"},
      {"trailing blanks go, leading stay", "1:2/3   \r\n  Board  \r\n Jane\r\n", "1:2/3", "  Board",
       " Jane"},
      {"only blanks are trailing blanks", "1:2/3\t \r\nb\r\nc\r\n", "1:2/3\t", "b", "c"},
      {"LF line ends", "a\nb\nc\n", "a", "b", "c"},
      {"CR line ends", "a\rb\rc\r", "a", "b", "c"},
      {"mixed line ends", "a\r\nb\nc", "a", "b", "c"},
      {"empty lines are empty values", "\r\n\r\nJane\r\n", "", "", "Jane"},
      {"a lone CR LF is one empty line", "\r\n", "", "", ""},
      {"blanks only", "   \r\nb\r\n", "", "b", ""},
      {"CR LF is one line end, not two", "a\r\n\r\nc\r\n", "a", "", "c"},
      {"the last line counts without a line end", "a\r\nb\r\nc", "a", "b", "c"},
      {"high bytes kept", "1:2/3\r\n\x82t\xe9\r\n\xff\r\n", "1:2/3", "\x82t\xe9", "\xff"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteConfig(c.bytes);
    Configuration fresh = LoadConfiguration(disk_);
    EXPECT_EQ(fresh.SystemAddress, c.address);
    EXPECT_EQ(fresh.BbsName, c.bbs);
    EXPECT_EQ(fresh.SysopName, c.sysop);
  }
}

TEST_F(ConfigFileTest, AVeryLongFirstLineLoadsWhole) {
  // 100000 bytes is more than one read of 65536, so the first line has to be joined from two
  // pieces.
  std::string address(100000, 'x');
  WriteConfig(address + "\r\nBoard\r\nJane\r\n");
  Configuration loaded = LoadConfiguration(disk_);
  EXPECT_EQ(loaded.SystemAddress, address);
  EXPECT_EQ(loaded.BbsName, "Board");

  // The file is read 64 KiB at a time: a CR LF split between two reads ends one line.
  address.assign(65535, 'y');
  // The 65535 letters take offsets 0 to 65534, so the CR is the last byte of the first read and
  // the LF the first of the second. Counted as two line ends, they would make BbsName empty and
  // push "Board" into SysopName.
  WriteConfig(address + "\r\nBoard\r\nJane\r\n");
  loaded = LoadConfiguration(disk_);
  EXPECT_EQ(loaded.SystemAddress, address);
  EXPECT_EQ(loaded.BbsName, "Board");
  EXPECT_EQ(loaded.SysopName, "Jane");
}

// A file of any size takes no more memory than its three lines: a sparse file of
// 100 GB, made in an instant, is read only as far as they go, or fails when they do
// not end within the bound.
TEST_F(ConfigFileTest, OnlyTheThreeLinesAreReadWithinABound) {
  constexpr off_t k100GB = off_t{100} << 30;
  struct Case {
    const char* what;
    std::string start;
    // False where the third line never ends: the zeros that follow are not line ends, so reading
    // must stop at the bound with a failure.
    bool loads;
  };
  const Case cases[] = {
      {"three lines, then nothing but zeros", "1:2/3\r\nBoard\r\nJane\r\n", true},
      {"the third line ended by a lone CR", "1:2/3\nBoard\nJane\r", true},
      {"two lines, then zeros without a line end", "1:2/3\r\nBoard\r\n", false},
      {"zeros from the start", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteConfig(c.start);
    // Growing the file by truncate fills it with zeros that take no disk space. ASSERT ends the
    // test if the file system refuses such a size, as the small file left would not test the
    // bound.
    ASSERT_EQ(::truncate((dir_ / "TALWICK.CFG").c_str(), k100GB), 0);
    if (c.loads) {
      Configuration loaded = LoadConfiguration(disk_);
      EXPECT_EQ(loaded.SystemAddress, "1:2/3");
      EXPECT_EQ(loaded.SysopName, "Jane");
    } else {
      EXPECT_THROW(LoadConfiguration(disk_), RuntimeFailure);
    }
  }
}

TEST_F(ConfigFileTest, FindsTheFileInAnyLetterCase) {
  WriteConfig("1:2/3\r\nBoard\r\nJane\r\n", "talwick.cfg");
  EXPECT_EQ(LoadConfiguration(disk_).SystemAddress, "1:2/3");
}

TEST_F(ConfigFileTest, MissingEmptyOrUnreadableFileFails) {
  EXPECT_THROW(LoadConfiguration(disk_), RuntimeFailure) << "missing";
  WriteConfig("");
  EXPECT_THROW(LoadConfiguration(disk_), RuntimeFailure) << "empty";
  // The empty file has to go first, because a directory cannot be created where a regular file
  // stands.
  fs::remove(dir_ / "TALWICK.CFG");
  fs::create_directory(dir_ / "TALWICK.CFG");
  EXPECT_THROW(LoadConfiguration(disk_), RuntimeFailure) << "a directory";
}

TEST_F(ConfigFileTest, WritesThreeTrimmedLinesWithCrLf) {
  WriteConfiguration(disk_, "1:2/3  ", "  The Board ", "", {});
  // Leading blanks stay, and the empty sysop still gets its own CR LF, so the file has three lines
  // whatever the values.
  EXPECT_EQ(ReadWholeFile(dir_ / "TALWICK.CFG"), "1:2/3\r\n  The Board\r\n\r\n");
  // A second write replaces the file whole, under the spelling already there.
  fs::rename(dir_ / "TALWICK.CFG", dir_ / "Talwick.Cfg");
  WriteConfiguration(disk_, "2:3/4", "B", "Jane Doe", {});
  EXPECT_EQ(ReadWholeFile(dir_ / "Talwick.Cfg"), "2:3/4\r\nB\r\nJane Doe\r\n");
  // A writer that insisted on the upper-case name would leave two files differing only in case.
  EXPECT_FALSE(fs::exists(dir_ / "TALWICK.CFG"));
  EXPECT_EQ(LoadConfiguration(disk_).SysopName, "Jane Doe");
}

TEST_F(ConfigFileTest, WriteIntoAReadOnlyDirectoryFails) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
  ::chmod(dir_.c_str(), 0555);
  // EXPECT rather than ASSERT: the test goes on after a failure, so the directory gets its write
  // permission back.
  EXPECT_THROW(WriteConfiguration(disk_, "a", "b", "c", {}), RuntimeFailure);
  ::chmod(dir_.c_str(), 0755);
}

}  // namespace
}  // namespace talwick
