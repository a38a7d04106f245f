#include "nodes/node_import.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/text.h"
#include "nodes/node_list.h"

namespace talwick {
namespace {

// The records by address, as the add and edit dialogs search them: the first record of
// each address as stored, and of each address upper-cased.
class AddressIndex {
 public:
  void Add(const NodeRecord& record, size_t index) {
    std::string address = TrimmedAddress(record);
    std::string upper = UpperCase(address);
    exact_.emplace(std::move(address), index);
    any_case_.emplace(std::move(upper), index);
  }
  // The record that `address` (compared whole, without trailing blanks) names, if any.
  const size_t* Find(std::string_view address) const {
    std::string key(WithoutTrailingBlanks(address));
    if (auto it = exact_.find(key); it != exact_.end()) return &it->second;
    if (auto it = any_case_.find(UpperCase(key)); it != any_case_.end()) return &it->second;
    return nullptr;
  }

 private:
  std::unordered_map<std::string, size_t> exact_, any_case_;
};

}  // namespace

ImportResult ImportNodes(const DirLock&, const Disk& disk, FileChange& change,
                         std::span<const ImportedNode> nodes, NodesAfter& after) {
  NodeList old = OpenNodeList(disk);
  // The records the list holds; those a file holds past the list's limit are kept by the
  // rewrite too, as a drop keeps them, read from the old file as they are written.
  std::vector<NodeRecord> records = ReadAllNodes(old);
  AddressIndex index;
  for (size_t i = 0; i < records.size(); ++i) index.Add(records[i], i);

  ImportResult result;
  for (const ImportedNode& node : nodes) {
    if (const size_t* found = index.Find(node.address)) {
      if (FlagsOf(records[*found]) != node.flags) {
        SetFlags(records[*found], node.flags);
        ++result.changed;
      }
      continue;
    }
    if (records.size() >= static_cast<size_t>(kMaxNodes)) return {ImportOutcome::kListFull};
    NodeRecord& record = records.emplace_back();
    SetAddress(record, WithoutTrailingBlanks(node.address));
    SetFlags(record, node.flags);
    index.Add(record, records.size() - 1);
    ++result.added;
  }
  if (result.added == 0 && result.changed == 0) return result;

  // A list at its limit gained no record: any past it follow the ones held here.
  change.Write(old.file() ? old.name() : std::string(kNodeFileName), [&](const ByteSink& write) {
    RecordWriter writer(write);
    for (const NodeRecord& record : records) writer.Put(record);
    ForEveryRecord(
        old, [&](const NodeRecord& record) { writer.Put(record); }, kMaxNodes);
    writer.Finish();
  });
  after = std::move(records);
  result.outcome = ImportOutcome::kImported;
  return result;
}

}  // namespace talwick
