// Fails the test run when a test changed anything outside its own directory: the null
// device and the listing of the directory every test's scratch directory is made in
// are compared before and after the run. Each run gets a scratch parent of its own
// (TMPDIR and TEST_TMPDIR point there), so that other runs at the same moment do not
// count.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

namespace talwick {

class OutsideGuard : public ::testing::Environment {
 public:
  void SetUp() override {
    null_before_ = NullDevice();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/talwick-tests-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
    parent_ = pattern;
    // Open to every user as /tmp is: some tests run the program as another user.
    ASSERT_EQ(::chmod(parent_.c_str(), 01777), 0);
    ::setenv("TMPDIR", parent_.c_str(), 1);
    ::setenv("TEST_TMPDIR", parent_.c_str(), 1);
    listing_before_ = Listing();
  }

  void TearDown() override {
    EXPECT_EQ(NullDevice(), null_before_) << "/dev/null was changed";
    EXPECT_EQ(Listing(), listing_before_) << "left behind in " << parent_;
    std::error_code ignored;
    std::filesystem::remove_all(parent_, ignored);
  }

 private:
  // What must not change about /dev/null: its kind, device number, mode and inode.
  static std::string NullDevice() {
    struct stat info {};
    if (::lstat("/dev/null", &info) != 0) return "missing";
    return std::to_string(info.st_mode) + " " + std::to_string(info.st_rdev) + " " +
           std::to_string(info.st_ino);
  }

  std::set<std::string> Listing() const {
    std::set<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(parent_, ec), end; !ec && it != end;
         it.increment(ec)) {
      names.insert(it->path().filename().string());
    }
    return names;
  }

  std::string null_before_;
  std::filesystem::path parent_;
  std::set<std::string> listing_before_;
};

}  // namespace talwick
