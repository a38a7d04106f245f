// Fuzzes the node record reader: the input as the bytes of one record, and as a whole
// NODE.DAT read, searched, appended to and rewritten through the list operations.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_change.h"
#include "base/memory_disk_test_support.h"
#include "nodes/node_list.h"
#include "nodes/node_record.h"

namespace {

using namespace talwick;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// The bytes of record k as the rules read them: missing bytes are blanks.
std::string RecordAt(std::string_view file, int k) {
  std::size_t offset = static_cast<std::size_t>(k - 1) * kNodeRecordSize;
  std::string bytes(offset < file.size() ? file.substr(offset, kNodeRecordSize) : "");
  bytes.resize(kNodeRecordSize, ' ');
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);

  // One record: its 20 bytes back unchanged, short input filled with blanks.
  NodeRecord record = RecordFromBytes(input);
  Check(RecordBytes(record) == RecordAt(input, 1));
  Check(TrimmedAddress(record).size() <= kAddressWidth);

  // The input as NODE.DAT, in memory.
  MemoryDisk disk;
  disk.Put("NODE.DAT", std::string(input));
  NodeList list = OpenNodeList(disk);
  int count = NodeCount(list);
  std::size_t whole = size / kNodeRecordSize, rest = size % kNodeRecordSize;
  bool up = rest * 2 > kNodeRecordSize || (rest * 2 == kNodeRecordSize && whole % 2 == 1);
  Check(count == static_cast<int>(whole + up));

  std::vector<NodeRecord> all = ReadAllNodes(list);
  Check(all.size() == static_cast<std::size_t>(count));
  for (int k = 1; k <= count; ++k) {
    NodeRecord current;
    ReadNode(list, k, current);
    Check(current == all[k - 1]);
    Check(RecordBytes(current) == RecordAt(input, k));
  }

  // A search for the first record's address finds the first record that matches.
  if (count > 0) {
    NodeRecord current;
    std::string text = TrimmedAddress(all[0]);
    auto found = FindNode(list, text, MatchRule::kCaseInsensitive, current);
    Check(found == 1);
    Check(AddressMatches(all[0], text, MatchRule::kExact));
  }

  // An append adds one record and changes none of those before it; a rewrite changes
  // only its own record.
  if (count < kMaxNodes) {
    NodeRecord added = RecordFromBytes(input.substr(size / 2));
    {
      FileChange change(disk);
      AppendNode(change, list, added);
      change.Commit();
    }
    NodeList appended = OpenNodeList(disk);
    Check(NodeCount(appended) == count + 1);
    std::vector<NodeRecord> after = ReadAllNodes(appended);
    Check(after.size() == all.size() + 1);
    for (int k = 0; k < count; ++k) Check(after[k] == all[k]);
    Check(after.back() == added);
    {
      FileChange change(disk);
      RewriteNode(change, appended, 1, added);
      change.Commit();
    }
    std::string file = *disk.Get("NODE.DAT");
    Check(RecordAt(file, 1) == RecordBytes(added));
    for (int k = 2; k <= count; ++k) Check(RecordAt(file, k) == RecordBytes(all[k - 1]));
  }
  return 0;
}
