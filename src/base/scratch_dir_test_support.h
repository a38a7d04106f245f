// A test fixture with a fresh directory of its own, removed again at the end: every
// unit test that touches files works in it, through `disk_`, the directory opened.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "base/scratch_dir_support.h"
#include "base/system_disk.h"

namespace talwick {

class ScratchDirTest : public ::testing::Test {
 protected:
  // What the test made in the directory goes; the directory itself, still open as
  // `disk_`, goes with the fixture.
  void TearDown() override { scratch_.Empty(); }

  ScratchDir scratch_;
  const std::filesystem::path dir_ = scratch_.path();
  // The directory, opened: what the test's reads and changes go through.
  SystemDisk disk_{dir_};
};

}  // namespace talwick
