#include "route/route_text.h"

#include <array>
#include <initializer_list>
#include <vector>

#include "nodes/node_list.h"
#include "shell/files.h"

namespace talwick {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSeparator =
    ";----------------------------------------------------------------------------";

// One node as the text uses it: its trimmed address and the four hold flags.
struct RouteNode {
  std::string address;
  std::array<char, 4> hold;  // schedules A-D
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

std::string_view WithoutTrailingBlanks(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// Counts the bytes the text will take.
struct SizeCounter {
  size_t size = 0;
  void Line(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) size += part.size();
    size += kLineEnd.size();
  }
};

// Appends to a text reserved to its final size beforehand.
struct TextWriter {
  std::string& text;
  void Line(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) text.append(part);
    text.append(kLineEnd);
  }
};

// The whole layout, walked once to count and once to write, so both always agree.
template <typename Out>
void Layout(Out& out, std::string_view system_address, std::string_view bbs_name,
            const std::vector<RouteNode>& nodes) {
  auto group = [&](std::string_view word) {
    for (const RouteNode& node : nodes) out.Line({word, node.address});
  };
  auto release_group = [&](int schedule) {
    for (const RouteNode& node : nodes) {
      bool released = node.hold[schedule] == 'N' || node.hold[schedule] == 'n';
      out.Line({released ? "unhold " : ";unhold ", node.address});
    }
  };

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

}  // namespace

std::string RouteText(std::string_view SystemAddress, std::string_view BbsName,
                      std::span<const NodeRecord> nodes) {
  std::string_view system_address = WithoutTrailingBlanks(SystemAddress);
  std::string_view bbs_name = WithoutTrailingBlanks(BbsName);
  std::vector<RouteNode> route_nodes;
  route_nodes.reserve(nodes.size());
  for (const NodeRecord& record : nodes) {
    route_nodes.push_back(
        {TrimmedAddress(record), {record.holdA, record.holdB, record.holdC, record.holdD}});
  }

  SizeCounter counter;
  Layout(counter, system_address, bbs_name, route_nodes);
  std::string text;
  text.reserve(counter.size);
  TextWriter writer{text};
  Layout(writer, system_address, bbs_name, route_nodes);
  return text;
}

std::string BuildRouteText(const std::filesystem::path& dir, std::string_view SystemAddress,
                           std::string_view BbsName, NodeRecord& current) {
  NodeList list = OpenNodeList(dir);
  std::vector<NodeRecord> nodes = ReadAllNodes(list);
  if (!nodes.empty()) current = nodes.back();
  CloseNodeList(list);
  return RouteText(SystemAddress, BbsName, nodes);
}

void WriteRouteFile(const std::filesystem::path& dir, std::string_view text) {
  ReplaceFile(FindFile(dir, kRouteFileName), text);
}

}  // namespace talwick
