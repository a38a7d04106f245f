// A test fixture with a fresh directory of its own, removed again at the end: every
// unit test that touches files works in it, through `disk_`, the directory opened.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/system_disk.h"

namespace talwick {

// A new directory under the test's temporary directory.
inline std::filesystem::path MakeScratchDir() {
  std::string pattern = (std::filesystem::path(::testing::TempDir()) / "talwick_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

class ScratchDirTest : public ::testing::Test {
 protected:
  // What the test made in the directory goes (even where it took the write permission
  // away); the directory itself, still open as `disk_`, goes with the fixture.
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(made_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    for (const auto& entry : std::filesystem::directory_iterator(made_, ec)) {
      std::filesystem::remove_all(entry.path(), ec);
    }
  }
  ~ScratchDirTest() override {
    std::error_code ec;
    std::filesystem::permissions(made_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(made_, ec);
  }

  std::filesystem::path made_ = MakeScratchDir();
  const std::filesystem::path dir_ = made_;
  // The directory, opened: what the test's reads and changes go through.
  SystemDisk disk_{dir_};
};

}  // namespace talwick
