/*
 * Gives tests scratch directories, whole-file reads and writes, and the settings for running
 * talwick in a pty. Bytes pass through in binary mode, so CR LF line ends survive for exact
 * comparison. TalwickOn writes a configuration and returns options for the caller to start, while
 * StartTalwick writes none and keeps the running session in the fixture.
 */
#include "e2e_support.h"

#include <stdlib.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace talwick::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "talwick-e2e-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the string itself, so the pattern holds the real name
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(file));
  for (std::string line; std::getline(in, line);) {
    // getline has taken the LF already; "a\r\n\r\nb" gives "a", "" and "b".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string BackupNameToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[16];
  // 9 March gives "0309.FD", eight bytes with its terminator.
  std::strftime(name, sizeof name, "%m%d.FD", &local);
  return name;
}

std::filesystem::path TalwickWithoutItsViewer(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  std::filesystem::path program = dir / "talwick";
  std::filesystem::copy_file(TALWICK_BINARY, program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  return program;
}

PtyOptions TalwickOn(const std::filesystem::path& dir, const std::string& term) {
  WriteFile(dir / "TALWICK.CFG", kConfig);
  PtyOptions options;
  options.program = TALWICK_BINARY;
  options.dir = dir;
  options.env = {{"TERM", term}, {"LANG", "C.UTF-8"}};
  return options;
}

PtySession& ProgramTest::StartTalwick(std::vector<std::string> args) {
  PtyOptions options;
  options.program = TALWICK_BINARY;
  options.args = std::move(args);
  options.dir = dir_.path();
  options.rows = GetParam();
  // A second call replaces the session, so a reference from an earlier call no longer holds.
  session_ = std::make_unique<PtySession>(options);
  return *session_;
}

std::string RowsName(const ::testing::TestParamInfo<int>& info) {
  return "Rows" + std::to_string(info.param);
}

}  // namespace talwick::testing
