#include "nodes/node_list.h"

#include <stdexcept>

namespace talwick {

NodeList& NodeList::operator=(NodeList&& other) noexcept {
  std::swap(fd_, other.fd_);
  return *this;
}
NodeList::~NodeList() = default;
NodeList OpenNodeList(const std::filesystem::path&) { throw std::logic_error("not built yet"); }
int NodeCount(const NodeList&) { return 0; }
void ReadNode(const NodeList&, int, NodeRecord&) {}
std::optional<int> FindNode(const NodeList&, std::string_view, MatchRule, NodeRecord&) {
  return {};
}
void AppendNode(NodeList&, const NodeRecord&) {}
void RewriteNode(NodeList&, int, const NodeRecord&) {}
void CloseNodeList(NodeList&) {}
std::vector<NodeRecord> ReadAllNodes(const NodeList&) { return {}; }
bool AddressMatches(const NodeRecord&, std::string_view, MatchRule) { return false; }

}  // namespace talwick
