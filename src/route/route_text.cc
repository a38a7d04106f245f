#include "route/route_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/disk.h"
#include "base/runtime_failure.h"
#include "base/text.h"
#include "nodes/node_list.h"
#include "nodes/record_faults.h"

namespace talwick {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSeparator =
    ";----------------------------------------------------------------------------";

// The longest statement word, and the longest end of a node line (address and CR LF).
constexpr size_t kWordRoom = 16;
constexpr size_t kTailRoom = 32;
static_assert(kAddressWidth + 2 <= kTailRoom);

// One node as the text uses it: the end of each of its lines, its trimmed address and
// CR LF, in room enough to be copied whole; and the four hold flags.
struct RouteNode {
  std::array<char, kTailRoom> tail{};
  size_t tail_size = 0;
  std::array<char, 4> hold{};  // schedules A-D
};

// What differs between the schedule blocks A to D.
struct Schedule {
  std::string_view banner1, banner2, banner3, closing, name;
};

constexpr std::array<Schedule, 4> kSchedules = {{
    {";                        -----= Schedule A =-----",
     ";                      -----= 00:00 to 23:59 =-----",
     ";                    -----= Normal Daily Event =-----",
     ";                      -----= End of Schedule A =-----", "Schedule A"},
    {";                        -----= Schedule B =-----",
     ";                      -----= 02:00 to 02:30 =-----",
     ";                       -----= NetMail Hour =-----",
     ";                      -----= End of Schedule B =-----", "Schedule B"},
    // C's second banner ends in four dashes and D's third in a blank: written exactly
    // so, as route files made by this program have always read.
    {";                        -----= Schedule C =-----",
     ";                      -----= 05:00 to 06:00 =----",
     ";                       -----= NetMail Hour =-----",
     ";                      -----= End of Schedule C =-----", "Schedule C"},
    {";                        -----= Schedule D =-----",
     ";                      -----= 02:00 to 02:15 =-----",
     ";                       -----= NetMail Hour =----- ",
     ";                      -----= End of Schedule D =-----", "Schedule D"},
}};

// The statement words of the node groups that follow "Hold *" in blocks A to D.
constexpr std::array<std::string_view, 5> kForwardingWords = {
    "Forward-to ", "Route-to ", "Files-to ", "Files-for ", "Route-Files "};

// The statements of a hold-release line: released only when the flag is N.
constexpr std::string_view kReleased = "unhold ", kKeptHeld = ";unhold ";

bool IsReleased(const RouteNode& node, int schedule) {
  return node.hold[schedule] == 'N' || node.hold[schedule] == 'n';
}

// Counts the bytes the text will take. What a group adds is the same every time its
// nodes come round, so it is summed once.
class SizeCounter {
 public:
  explicit SizeCounter(const std::vector<RouteNode>& nodes) {
    for (const RouteNode& node : nodes) {
      tails_ += node.tail_size;
      for (int s = 0; s < 4; ++s) released_[s] += IsReleased(node, s) ? 1 : 0;
    }
  }
  void Line(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) size += part.size();
    size += kLineEnd.size();
  }
  void Group(std::string_view word, const std::vector<RouteNode>& nodes) {
    size += word.size() * nodes.size() + tails_;
  }
  void ReleaseGroup(int schedule, const std::vector<RouteNode>& nodes) {
    size_t released = released_[schedule];
    size += kReleased.size() * released + kKeptHeld.size() * (nodes.size() - released) + tails_;
  }

  size_t size = 0;
  size_t tails() const { return tails_; }

 private:
  size_t tails_ = 0;
  std::array<size_t, 4> released_{};
};

// A statement word in room enough to be copied whole.
struct Word {
  explicit Word(std::string_view word) : size(word.size()) {
    std::memcpy(bytes.data(), word.data(), word.size());
  }
  std::array<char, kWordRoom> bytes{};
  size_t size;
};

// Node lines gathered in a block and handed on a block at a time, not a piece at a time.
// The copies are of fixed size, the block keeping room past its end for them.
class LineBlock {
 public:
  explicit LineBlock(size_t size) : size_(size), bytes_(std::make_unique<char[]>(size)) {}

  // Appends the line of `node` with `word`; `flush` takes the block first when it is full.
  template <typename Flush>
  void NodeLine(const Word& word, const RouteNode& node, const Flush& flush) {
    if (used_ + kRoom > size_) flush(Take());
    std::memcpy(bytes_.get() + used_, word.bytes.data(), kWordRoom);
    used_ += word.size;
    std::memcpy(bytes_.get() + used_, node.tail.data(), kTailRoom);
    used_ += node.tail_size;
  }
  // Appends any bytes; `flush` takes each full block.
  template <typename Flush>
  void Put(std::string_view bytes, const Flush& flush) {
    while (!bytes.empty()) {
      if (used_ == size_) flush(Take());
      size_t n = std::min(bytes.size(), size_ - used_);
      std::memcpy(bytes_.get() + used_, bytes.data(), n);
      used_ += n;
      bytes.remove_prefix(n);
    }
  }
  // What the block holds, emptying it.
  std::string_view Take() {
    std::string_view taken(bytes_.get(), used_);
    used_ = 0;
    return taken;
  }

  static constexpr size_t kRoom = kWordRoom + kTailRoom;  // what one line's copies take

 private:
  size_t size_;
  std::unique_ptr<char[]> bytes_;
  size_t used_ = 0;
};

// The lines of a release group: released or kept held by each node's flag.
template <typename Flush>
void ReleaseLines(LineBlock& block, int schedule, const std::vector<RouteNode>& nodes,
                  const Flush& flush) {
  const Word released(kReleased), kept_held(kKeptHeld);
  for (const RouteNode& node : nodes) {
    block.NodeLine(IsReleased(node, schedule) ? released : kept_held, node, flush);
  }
}

// Appends to a text reserved to its final size beforehand. A node group is the same
// bytes wherever its word comes again, so it is written line by line once and copied
// whole from the text after that.
class TextWriter {
 public:
  // The block holds at most 64 KiB, and no more than the largest group needs.
  TextWriter(std::string& text, size_t node_count, size_t tail_bytes)
      : text(text),
        block(std::min<size_t>(1 << 16, kWordRoom * node_count + tail_bytes + LineBlock::kRoom)) {}

  void Line(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) text.append(part);
    text.append(kLineEnd);
  }
  void Group(std::string_view word, const std::vector<RouteNode>& nodes) {
    for (const Written& group : groups) {
      if (group.word == word) {
        text.append(text.data() + group.offset, group.size);
        return;
      }
    }
    size_t offset = text.size();
    Word padded(word);
    for (const RouteNode& node : nodes) block.NodeLine(padded, node, append);
    append(block.Take());
    groups.push_back({word, offset, text.size() - offset});
  }
  void ReleaseGroup(int schedule, const std::vector<RouteNode>& nodes) {
    ReleaseLines(block, schedule, nodes, append);
    append(block.Take());
  }

 private:
  struct Written {
    std::string_view word;
    size_t offset, size;
  };
  std::string& text;
  std::vector<Written> groups;
  LineBlock block;
  struct Append {
    std::string& text;
    void operator()(std::string_view bytes) const { text.append(bytes); }
  } append{text};
};

// Hands the text on a block at a time and never holds it whole: every node group is
// written line by line wherever it comes. The memory it needs is one block of at most
// 1 MiB, whatever the size of the list; a large block keeps the writes few.
class StreamWriter {
 public:
  StreamWriter(const ByteSink& out, size_t text_size)
      : out(out), block(std::min<size_t>(1 << 20, text_size + LineBlock::kRoom)) {}

  void Line(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) block.Put(part, out);
    block.Put(kLineEnd, out);
  }
  void Group(std::string_view word, const std::vector<RouteNode>& nodes) {
    Word padded(word);
    for (const RouteNode& node : nodes) block.NodeLine(padded, node, out);
  }
  void ReleaseGroup(int schedule, const std::vector<RouteNode>& nodes) {
    ReleaseLines(block, schedule, nodes, out);
  }
  void Finish() {
    std::string_view rest = block.Take();
    if (!rest.empty()) out(rest);
  }

 private:
  const ByteSink& out;
  LineBlock block;
};

// The whole layout, walked once to count and once to write, so both always agree.
template <typename Out>
void Layout(Out& out, std::string_view system_address, std::string_view bbs_name,
            const std::vector<RouteNode>& nodes) {
  auto group = [&](std::string_view word) { out.Group(word, nodes); };
  auto release_group = [&](int schedule) { out.ReleaseGroup(schedule, nodes); };

  out.Line({kSeparator});
  out.Line(
      {";-------------------------=ROUTE.FD for ", system_address, "=-------------------------"});
  out.Line({";-----------------------------=", bbs_name, "=----------------------------"});
  out.Line({kSeparator});
  out.Line({";"});

  out.Line({";                         -----= Schedule @ =-----"});
  out.Line({";                       -----= 00:00 to 00:01 =-----"});
  out.Line({";                         -----= Catch-All =-----"});
  out.Line({";"});
  out.Line({"Schedule @"});
  out.Line({";"});
  group("Send-to ");
  out.Line({";"});
  out.Line({"Hold *"});
  out.Line({";"});
  out.Line({";"});
  out.Line({kSeparator});
  out.Line({";                      -----= End of Schedule @ =-----"});
  out.Line({kSeparator});
  out.Line({";"});

  for (int s = 0; s < 4; ++s) {
    const Schedule& schedule = kSchedules[s];
    bool first = s == 0;
    if (!first) {
      out.Line({";"});
      out.Line({";"});
    }
    out.Line({schedule.banner1});
    out.Line({schedule.banner2});
    out.Line({schedule.banner3});
    out.Line({";"});
    out.Line({schedule.name});
    out.Line({";"});
    if (!first) {
      out.Line({"Send-to *"});
      out.Line({";"});
    }
    group("Send-to ");
    out.Line({";"});
    out.Line({"Hold *"});
    out.Line({";"});
    for (std::string_view word : kForwardingWords) {
      group(word);
      out.Line({";"});
    }
    group("hold ");
    release_group(s);
    out.Line({";"});
    if (!first) out.Line({";POLL "});
    out.Line({kSeparator});
    out.Line({schedule.closing});
    out.Line({kSeparator});
    if (s == 1 || s == 2) out.Line({kSeparator});
  }
}

// A control code in an address would reach the mailer as a code, not as a character of
// it: such a list gets no route file until the record is mended. (The flags only choose
// between two lines; any byte of theirs is read as the hold rule says.)
void RefuseControlCodes(std::span<const NodeRecord> nodes) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    const NodeRecord& record = nodes[i];
    if (HasControlByte(std::string_view(record.address.data(), record.address.size()))) {
      throw RuntimeFailure(std::string(kNodeFileName) + ": record " + std::to_string(i + 1) +
                           " holds a control character: " + std::string(kRouteFileName) +
                           " is left as it was (talwick --check lists such records)");
    }
  }
}

// The nodes as the text uses them.
std::vector<RouteNode> ToRouteNodes(std::span<const NodeRecord> nodes) {
  std::vector<RouteNode> route_nodes;
  route_nodes.reserve(nodes.size());
  for (const NodeRecord& record : nodes) {
    RouteNode& node = route_nodes.emplace_back();
    std::string_view address =
        WithoutTrailingBlanks(std::string_view(record.address.data(), record.address.size()));
    // An empty address may have no bytes at all to copy from.
    if (!address.empty()) std::memcpy(node.tail.data(), address.data(), address.size());
    std::memcpy(node.tail.data() + address.size(), kLineEnd.data(), kLineEnd.size());
    node.tail_size = address.size() + kLineEnd.size();
    node.hold = {record.holdA, record.holdB, record.holdC, record.holdD};
  }
  return route_nodes;
}

}  // namespace

std::string RouteText(std::string_view SystemAddress, std::string_view BbsName,
                      std::span<const NodeRecord> nodes) {
  std::string_view system_address = WithoutTrailingBlanks(SystemAddress);
  std::string_view bbs_name = WithoutTrailingBlanks(BbsName);
  RefuseControlCodes(nodes);
  std::vector<RouteNode> route_nodes = ToRouteNodes(nodes);
  SizeCounter counter(route_nodes);
  Layout(counter, system_address, bbs_name, route_nodes);
  std::string text;
  text.reserve(counter.size);
  TextWriter writer(text, route_nodes.size(), counter.tails());
  Layout(writer, system_address, bbs_name, route_nodes);
  return text;
}

void WriteRouteText(std::string_view SystemAddress, std::string_view BbsName,
                    std::span<const NodeRecord> nodes, const ByteSink& out) {
  std::string_view system_address = WithoutTrailingBlanks(SystemAddress);
  std::string_view bbs_name = WithoutTrailingBlanks(BbsName);
  std::vector<RouteNode> route_nodes = ToRouteNodes(nodes);
  SizeCounter counter(route_nodes);
  Layout(counter, system_address, bbs_name, route_nodes);
  StreamWriter writer(out, counter.size);
  Layout(writer, system_address, bbs_name, route_nodes);
  writer.Finish();
}

std::string BuildRouteText(const Disk& disk, std::string_view SystemAddress,
                           std::string_view BbsName, NodeRecord& current) {
  std::vector<NodeRecord> nodes = ReadNodeList(disk);
  if (!nodes.empty()) current = nodes.back();
  return RouteText(SystemAddress, BbsName, nodes);
}

void WriteRouteFile(const Disk& disk, std::string_view text) {
  disk.Replace(disk.Find(kRouteFileName), text);
}

void WriteRouteFile(FileChange& change, const Disk& disk, std::string_view SystemAddress,
                    std::string_view BbsName, std::span<const NodeRecord> nodes) {
  RefuseControlCodes(nodes);
  change.Write(disk.Find(kRouteFileName),
               [&](const ByteSink& out) { WriteRouteText(SystemAddress, BbsName, nodes, out); });
}

}  // namespace talwick
