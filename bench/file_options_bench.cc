// --import and --check --nodelist as cron runs them, each the whole process, against one
// `talwick --make` of the same list (MakeOptionProcess).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "config/config_file.h"
#include "fixtures.h"
#include "nodes/fido_nodelist.h"
#include "nodes/node_list.h"
#include "nodes/node_record.h"
#include "option_process.h"
#include "route/route_text.h"

namespace talwick::bench {
namespace {

namespace fs = std::filesystem;

void ProcessRuns(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
}

// `talwick --import -` of 2,000 nodes into a directory with no list yet.
void ImportOptionProcess(benchmark::State& state) {
  ScratchDir dir, input;
  WriteFileOrDie(dir.path() / kConfigFileName, kConfigText);
  std::string lines;
  for (const NodeRecord& node : MakeNodes(static_cast<int>(state.range(0)))) {
    lines += TrimmedAddress(node) + '\t' + node.holdA + node.holdB + node.holdC + node.holdD + '\n';
  }
  fs::path nodes = input.path() / "nodes.txt";
  WriteFileOrDie(nodes, lines);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(dir.path() / kNodeFileName);
    fs::remove(dir.path() / kRouteFileName);
    state.ResumeTiming();
    if (!RunOptionProcess(state, {"-C", dir.path().string(), "--import", "-"}, nodes)) break;
  }
}
BENCHMARK(ImportOptionProcess)->Arg(2000)->Apply(ProcessRuns);

// A nodelist of 50,000 entries in the nets of MakeNodes: every node of the list but a few,
// some of them down, held or private, and nodes of other systems besides.
std::string MakeNodelist(int count) {
  constexpr int kEntries = 50000, kNets = 900;
  std::vector<std::vector<std::string>> nets(kNets);
  int entries = 4 + kNets;  // the zones and hosts
  for (int i = 0; i < count; ++i) {
    if (i % 97 == 0) continue;  // left out: unknown
    const char* keyword = i % 11 == 0 ? "Down" : i % 13 == 0 ? "Hold" : i % 17 == 0 ? "Pvt" : "";
    nets[i % kNets].push_back(std::string(keyword) + "," + std::to_string(i) +
                              ",Some_BBS,Some_Place,Some_Sysop,1-555-0100,33600,CM,XA,V34");
    ++entries;
  }
  for (int extra = 0; entries < kEntries; ++extra, ++entries) {
    nets[extra % kNets].push_back("," + std::to_string(40000 + extra / kNets) +
                                  ",Other_BBS,Other_Place,Other_Sysop,1-555-0199,33600,CM");
  }
  std::string body;
  for (int zone = 1; zone <= 4; ++zone) {
    body +=
        "Zone," + std::to_string(zone) + ",Zone_Coordinator,Earth,Someone,1-555-0000,33600,CM\r\n";
    for (int net = zone - 1; net < kNets; net += 4) {
      body +=
          "Host," + std::to_string(100 + net) + ",Net_Host,Place,Someone,1-555-0001,33600,CM\r\n";
      for (const std::string& node : nets[net]) body += node + "\r\n";
    }
  }
  XmodemCrc crc;
  crc.Add(body);
  return ";A Friday, December 25, 2026 -- Day number 359 : " + std::to_string(crc.value()) +
         "\r\n" + body + "\x1A";
}

// `talwick --check --nodelist` of 32,767 nodes, their route file as --make writes it, against
// a nodelist of 50,000 entries; it finds nodes to name, so its status is 1.
void CheckNodelistProcess(benchmark::State& state) {
  ScratchDir dir, input;
  int count = static_cast<int>(state.range(0));
  std::vector<NodeRecord> nodes = MakeNodes(count);
  WriteFileOrDie(dir.path() / kConfigFileName, kConfigText);
  WriteFileOrDie(dir.path() / kNodeFileName, NodeFileBytes(nodes));
  WriteFileOrDie(dir.path() / kRouteFileName, RouteText(kSystemAddress, kBbsName, nodes));
  fs::path nodelist = input.path() / "NODELIST.359";
  WriteFileOrDie(nodelist, MakeNodelist(count));
  for (auto _ : state) {
    if (!RunOptionProcess(state,
                          {"-C", dir.path().string(), "--check", "--nodelist", nodelist.string()},
                          "/dev/null", {1}))
      break;
  }
}
BENCHMARK(CheckNodelistProcess)->Arg(32767)->Apply(ProcessRuns);

}  // namespace
}  // namespace talwick::bench
