// The route file at scale: the text in memory, the build and write, their floors, the
// build's peak memory and the whole of adding one node to a full list.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/system_disk.h"
#include "base/test_files_support.h"
#include "config/config_file.h"
#include "fixtures.h"
#include "heap_counter.h"
#include "nodes/node_changes.h"
#include "nodes/node_list.h"
#include "option_process.h"
#include "route/route_changes.h"
#include "route/route_text.h"

namespace talwick::bench {
namespace {

void ListSizes(benchmark::internal::Benchmark* b) {
  for (int count : kListSizes) b->Arg(count);
  b->Unit(benchmark::kMillisecond);
}

// The file writes wait on the disk: the median of a few runs steadies them.
void FileRuns(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
}

void FileListSizes(benchmark::internal::Benchmark* b) {
  ListSizes(b);
  FileRuns(b);
}

std::string TextFor(int count) {
  std::vector<NodeRecord> nodes = MakeNodes(count);
  return RouteText(kSystemAddress, kBbsName, nodes);
}

void SetTextCounters(benchmark::State& state, const std::string& text) {
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Fail(benchmark::State& state, const char* what) {
  state.SkipWithError((std::string(what) + ": " + std::strerror(errno)).c_str());
}

void RouteTextInMemory(benchmark::State& state) {
  std::vector<NodeRecord> nodes = MakeNodes(static_cast<int>(state.range(0)));
  std::string text;
  for (auto _ : state) {
    text = RouteText(kSystemAddress, kBbsName, nodes);
    benchmark::DoNotOptimize(text.data());
  }
  SetTextCounters(state, text);
}
BENCHMARK(RouteTextInMemory)->Apply(ListSizes);

// Floor: the same bytes in one write to a new file, not flushed.
void PlainWriteFloor(benchmark::State& state) {
  std::string text = TextFor(static_cast<int>(state.range(0)));
  ScratchDir dir;
  std::string path = (dir.path() / "ROUTE.FD").string();
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::close(fd) != 0) {
      return Fail(state, "plain write");
    }
    state.PauseTiming();
    ::unlink(path.c_str());
    state.ResumeTiming();
  }
  SetTextCounters(state, text);
}
BENCHMARK(PlainWriteFloor)->Apply(FileListSizes);

// Floor: the same bytes the way a file must be replaced: a temporary file in the same
// directory, one write, flushed to disk, renamed over the old file.
void AtomicWriteFloor(benchmark::State& state) {
  std::string text = TextFor(static_cast<int>(state.range(0)));
  ScratchDir dir;
  std::string path = (dir.path() / "ROUTE.FD").string();
  std::string temp = (dir.path() / ".ROUTE.FD.new").string();
  WriteFileOrDie(path, text);
  for (auto _ : state) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
      return Fail(state, "atomic write");
    }
  }
  SetTextCounters(state, text);
}
BENCHMARK(AtomicWriteFloor)->Apply(FileListSizes);

// What the Make command does between its messages: under the directory's lock, read
// NODE.DAT, build the text and replace ROUTE.FD by it.
void BuildAndWriteRouteFile(benchmark::State& state) {
  ScratchDir dir;
  WriteFileOrDie(dir.path() / kNodeFileName,
                 NodeFileBytes(MakeNodes(static_cast<int>(state.range(0)))));
  SystemDisk disk(dir.path());
  for (auto _ : state) MakeRouteFile(disk, kSystemAddress, kBbsName, {});
  SetTextCounters(state, ReadWholeFile(dir.path() / kRouteFileName));
}
BENCHMARK(BuildAndWriteRouteFile)->Apply(FileListSizes);

// `talwick --make` of the same list, as cron runs it: the whole process from its start
// to its exit, standard input from /dev/null, no terminal.
void MakeOptionProcess(benchmark::State& state) {
  ScratchDir dir;
  WriteFileOrDie(dir.path() / kConfigFileName, kConfigText);
  WriteFileOrDie(dir.path() / kNodeFileName,
                 NodeFileBytes(MakeNodes(static_cast<int>(state.range(0)))));
  for (auto _ : state) {
    if (!RunOptionProcess(state, {"-C", dir.path().string(), "--make"})) break;
  }
}
BENCHMARK(MakeOptionProcess)->Arg(2000)->Arg(32767)->Apply(FileRuns);

// The most memory held at once while the Make command builds and writes the route file,
// against the size of the text itself.
void BuildPeakMemory(benchmark::State& state) {
  ScratchDir dir;
  WriteFileOrDie(dir.path() / kNodeFileName,
                 NodeFileBytes(MakeNodes(static_cast<int>(state.range(0)))));
  std::size_t peak = 0;
  std::size_t text_size = 0;
  SystemDisk disk(dir.path());
  for (auto _ : state) {
    HeapPeakSinceLastCall();
    MakeRouteFile(disk, kSystemAddress, kBbsName, {});
    peak = std::max(peak, HeapPeakSinceLastCall());
  }
  text_size = ReadWholeFile(dir.path() / kRouteFileName).size();
  state.counters["text_bytes"] = static_cast<double>(text_size);
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["peak_per_text"] = static_cast<double>(peak) / static_cast<double>(text_size);
}
BENCHMARK(BuildPeakMemory)->Apply(ListSizes)->Iterations(3);

DateTime FixedDay() { return {2024, 3, 15, 12, 0, 0}; }

// A list of `count` nodes with its route file, and the node that is then added.
class ListToAddTo {
 public:
  explicit ListToAddTo(int count) : count_(count) {
    std::vector<NodeRecord> nodes = MakeNodes(count + 1);
    added_ = nodes.back();
    nodes.pop_back();
    WriteFileOrDie(node_file(), NodeFileBytes(nodes));
    WriteFileOrDie(dir_.path() / kRouteFileName, RouteText(kSystemAddress, kBbsName, nodes));
  }
  // The list as it was before the add.
  bool Reset() const {
    return ::truncate(node_file().c_str(), static_cast<off_t>(count_) * kNodeRecordSize) == 0;
  }
  // Everything the add dialog does once the sysop has answered its questions: the exact
  // search, the store (the case-insensitive search and the append) and the refresh
  // (build, dated backup of the old file, write). False when the node was there already.
  bool AddNode() const {
    std::string address = TrimmedAddress(added_);
    bool known = FindStoredNode(disk_, address, MatchRule::kExact).has_value();
    HoldFlags flags = {added_.holdA, added_.holdB, added_.holdC, added_.holdD};
    if (known || StoreNode(disk_, address, flags, {}) != StoreOutcome::kStored) return false;
    RefreshRouteFile(disk_, kSystemAddress, kBbsName, FixedDay(), {});
    return true;
  }
  std::filesystem::path route_file() const { return dir_.path() / kRouteFileName; }

 private:
  std::filesystem::path node_file() const { return dir_.path() / kNodeFileName; }

  int count_;
  NodeRecord added_;
  ScratchDir dir_;
  SystemDisk disk_{dir_.path()};
};

// With a list of 32,766 nodes: the time of an add.
void AddOneNode(benchmark::State& state) {
  ListToAddTo list(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    if (!list.Reset()) return Fail(state, "truncate NODE.DAT");
    state.ResumeTiming();
    if (!list.AddNode()) return state.SkipWithError("the new node was found in the list");
  }
}
BENCHMARK(AddOneNode)->Arg(32766)->Apply(FileRuns);

// The most memory held at once during an add, against the size of the route file it
// writes: the new text, the old file and its backup must not all be held at once.
void AddPeakMemory(benchmark::State& state) {
  ListToAddTo list(static_cast<int>(state.range(0)));
  std::size_t peak = 0;
  for (auto _ : state) {
    if (!list.Reset()) return Fail(state, "truncate NODE.DAT");
    HeapPeakSinceLastCall();
    if (!list.AddNode()) return state.SkipWithError("the new node was found in the list");
    peak = std::max(peak, HeapPeakSinceLastCall());
  }
  double route_bytes = static_cast<double>(std::filesystem::file_size(list.route_file()));
  state.counters["route_bytes"] = route_bytes;
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["peak_per_route"] = static_cast<double>(peak) / route_bytes;
}
BENCHMARK(AddPeakMemory)->Arg(32766)->Iterations(3);

}  // namespace
}  // namespace talwick::bench
