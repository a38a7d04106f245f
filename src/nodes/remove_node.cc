/*
 * Reads the whole list into memory, closes it, and then replaces the file with the bytes of the
 * records that did not match; without a match the same records are written back.
 */
#include "nodes/remove_node.h"

#include <string>
#include <vector>

#include "base/files.h"
#include "nodes/node_list.h"

namespace talwick {

void RemoveNode(const std::filesystem::path& dir, std::string_view text) {
  NodeList list = OpenNodeList(dir);
  std::vector<NodeRecord> records = ReadAllNodes(list);
  CloseNodeList(list);

  std::string remaining;
  remaining.reserve(records.size() * kNodeRecordSize);
  for (const NodeRecord& record : records) {
    if (!AddressMatches(record, text, MatchRule::kCaseInsensitive))
      remaining += RecordBytes(record);
  }
  ReplaceFile(FindFile(dir, kNodeFileName), remaining);
}

}  // namespace talwick
