// A test fixture with a fresh directory of its own, removed again at the end: every
// unit test that touches files works in it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace talwick {

class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "talwick_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    made_ = dir_ = pattern;
  }
  // What was made goes, even where a test pointed `dir_` elsewhere or took the write
  // permission away.
  void TearDown() override {
    if (made_.empty()) return;
    std::error_code ec;
    std::filesystem::permissions(made_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(made_, ec);
  }

  std::filesystem::path dir_;

 private:
  std::filesystem::path made_;
};

}  // namespace talwick
