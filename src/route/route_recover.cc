#include "route/route_recover.h"

#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/line_splitter.h"
#include "base/text.h"
#include "nodes/node_list.h"
#include "route/route_compare.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

// Node lines are short; the header's lines hold the configuration's address and name,
// of any length a sysop would type. A longer line is cut, and then does not fit.
constexpr size_t kLongestLine = 1 << 16;

constexpr std::string_view kAddressLineStart = ";-------------------------=ROUTE.FD for ";
constexpr std::string_view kAddressLineEnd = "=-------------------------";
constexpr std::string_view kNameLineStart = ";-----------------------------=";
constexpr std::string_view kNameLineEnd = "=----------------------------";

// What the route text's lines say about the list, read without judging the layout: the
// comparison with the text those nodes give afterwards judges it whole.
class RouteReading {
 public:
  void Line(std::string_view line) {
    line = WithoutTrailingBlanks(line);
    ++number_;
    if (number_ == 2) system_address_ = Between(line, kAddressLineStart, kAddressLineEnd);
    if (number_ == 3) bbs_name_ = Between(line, kNameLineStart, kNameLineEnd);
    if (line.size() == 10 && line.starts_with("Schedule ")) {
      schedule_ = line[9] == '@' ? -1 : line[9] - 'A';
      released_ = 0;
      return;
    }
    std::string_view address;
    if (schedule_ == -1 && Statement(line, "Send-to", address)) {
      // More nodes than a list holds do not fit: the comparison finds the first too many.
      if (nodes_.size() < static_cast<size_t>(kMaxNodes)) {
        NodeRecord& node = nodes_.emplace_back();
        SetAddress(node, address);
        node.holdA = node.holdB = node.holdC = node.holdD = 'Y';
      }
    } else if (schedule_ >= 0 && schedule_ < 4) {
      bool released = Statement(line, "unhold", address);
      if (!released && !Statement(line, ";unhold", address)) return;
      if (released_ < nodes_.size()) Flag(nodes_[released_], schedule_) = released ? 'N' : 'Y';
      ++released_;
    }
  }

  const std::vector<NodeRecord>& nodes() const { return nodes_; }
  const std::string& system_address() const { return system_address_; }
  const std::string& bbs_name() const { return bbs_name_; }

 private:
  static std::string Between(std::string_view line, std::string_view start, std::string_view end) {
    if (!line.starts_with(start) || !line.substr(start.size()).ends_with(end)) return "";
    return std::string(line.substr(start.size(), line.size() - start.size() - end.size()));
  }
  // Whether the line is `word` and a node's address; an empty address leaves the word
  // alone on the line once its blank is trimmed.
  static bool Statement(std::string_view line, std::string_view word, std::string_view& address) {
    if (!line.starts_with(word)) return false;
    std::string_view rest = line.substr(word.size());
    if (!rest.empty() && rest.front() != ' ') return false;
    address = rest.empty() ? rest : rest.substr(1);
    return true;
  }
  static char& Flag(NodeRecord& node, int schedule) {
    char* flags[] = {&node.holdA, &node.holdB, &node.holdC, &node.holdD};
    return *flags[schedule];
  }

  size_t number_ = 0;
  int schedule_ = -2;  // none yet; -1 for @, 0 to 3 for A to D
  size_t released_ = 0;
  std::vector<NodeRecord> nodes_;
  std::string system_address_, bbs_name_;
};

}  // namespace

Recovery RecoverNodeList(const Disk& disk, const fs::path& route_file,
                         const LockWaitNotice& notice) {
  DirLock lock = disk.Lock(notice);
  if (NodeListExists(disk)) return {RecoverOutcome::kNodeListExists};

  std::unique_ptr<ReadFile> file = OpenFileToRead(route_file);
  CheckSize(*file, kLargestListFile, route_file.string());
  RouteReading reading;
  LineSplitter lines(kLongestLine, [&](std::string_view line) { reading.Line(line); });
  ReadPieces(*file, [&](std::string_view piece) { lines.Take(piece); });
  lines.Finish();

  std::optional<size_t> differs =
      FirstDifferingLine(*file, reading.system_address(), reading.bbs_name(), reading.nodes(),
                         LineForm::kWithoutTrailingBlanks);
  if (differs) return {RecoverOutcome::kNotRouteFile, 0, *differs};

  std::string bytes;
  bytes.reserve(reading.nodes().size() * kNodeRecordSize);
  for (const NodeRecord& node : reading.nodes()) bytes += RecordBytes(node);
  disk.Replace(disk.Find(kNodeFileName), bytes);
  return {RecoverOutcome::kRecovered, reading.nodes().size(), 0};
}

}  // namespace talwick
