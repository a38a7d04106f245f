// For the tests of NODE.DAT and of what builds on it: records as bytes, and short ways
// to write and read the list in the test's own directory.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "base/scratch_dir_test_support.h"
#include "base/test_files_support.h"
#include "nodes/node_record.h"

namespace talwick {

namespace fs = std::filesystem;

// One NODE.DAT record: the address filled to 16 bytes, then the four flags.
inline std::string Record(std::string_view address, std::string_view flags) {
  std::string record(address);
  record.resize(16, ' ');
  return record + std::string(flags);
}

// Appends the records to the disk's NODE.DAT, as a test's set-up wants them.
inline void AppendNodes(const Disk& disk, std::initializer_list<NodeRecord> nodes) {
  std::string bytes = disk.ReadWhole(disk.Find("NODE.DAT"));
  for (const NodeRecord& node : nodes) bytes += RecordBytes(node);
  disk.Replace(disk.Find("NODE.DAT"), bytes);
}
template <typename Records>
void AppendNodes(const Disk& disk, const Records& nodes) {
  std::string bytes = disk.ReadWhole(disk.Find("NODE.DAT"));
  for (const NodeRecord& node : nodes) bytes += RecordBytes(node);
  disk.Replace(disk.Find("NODE.DAT"), bytes);
}

class NodeFileTest : public ScratchDirTest {
 protected:
  fs::path File(std::string_view name) const { return dir_ / name; }
  void WriteNodes(const std::string& bytes) { disk_.Replace("NODE.DAT", bytes); }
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
