// What the end-to-end tests share: a fresh directory per test, file helpers, and
// starting the built programs in a pty.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pty_session.h"

namespace talwick::testing {

// A directory of its own, removed again at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& file, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& file);
// A text file's lines without their line ends (CR LF or LF).
std::vector<std::string> ReadLines(const std::filesystem::path& file);

// MMDD.FD for the local date now: the name of the day's backup of the route file.
std::string BackupNameToday();

// A copy of talwick in `dir` (made if missing), with no viewer beside it nor a helper
// directory: its V runs the VIEWIT.EXE of the PATH.
std::filesystem::path TalwickWithoutItsViewer(const std::filesystem::path& dir);

// A configuration of three lines, as the set-up dialog writes it.
inline constexpr std::string_view kConfig = "1:234/5\r\nThe Test Board\r\nSam Sysop\r\n";

// What starts talwick in `dir`, where a configuration is written first, on a terminal
// that says it is of type `term`, in a UTF-8 locale.
PtyOptions TalwickOn(const std::filesystem::path& dir, const std::string& term);

// Each test runs the program in its own directory at a terminal height of 25 or 24 rows.
class ProgramTest : public ::testing::TestWithParam<int> {
 protected:
  std::filesystem::path File(std::string_view name) const { return dir_.path() / name; }
  // Starts talwick in the test's directory on an 80-column terminal of GetParam() rows.
  PtySession& StartTalwick(std::vector<std::string> args = {});

  TempDir dir_;
  std::unique_ptr<PtySession> session_;
};

// For INSTANTIATE_TEST_SUITE_P: names the cases Rows25 and Rows24.
std::string RowsName(const ::testing::TestParamInfo<int>& info);

}  // namespace talwick::testing
