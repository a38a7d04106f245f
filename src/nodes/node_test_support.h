// For the tests of NODE.DAT and of what builds on it: records as bytes, and short ways
// to write and read the list in the test's own directory.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "base/files.h"
#include "base/scratch_dir_test_support.h"

namespace talwick {

namespace fs = std::filesystem;

// One NODE.DAT record: the address filled to 16 bytes, then the four flags.
inline std::string Record(std::string_view address, std::string_view flags) {
  std::string record(address);
  record.resize(16, ' ');
  return record + std::string(flags);
}

class NodeFileTest : public ScratchDirTest {
 protected:
  fs::path File(std::string_view name) const { return dir_ / name; }
  void WriteNodes(const std::string& bytes) { ReplaceFile(File("NODE.DAT"), disk_, bytes); }
  std::string Nodes() const {
    return fs::exists(File("NODE.DAT")) ? ReadWholeFile(File("NODE.DAT")) : "(missing)";
  }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

}  // namespace talwick
