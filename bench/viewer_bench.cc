// The supplied viewer against less, in the same run on the same route file of 32,767
// nodes: both spawned on an 80x25 pty, read through a terminal emulator. Argument 0 is
// VIEWIT.EXE, 1 is less.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "pty_program.h"
#include "route/route_text.h"

namespace talwick::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLargest = 32767;
constexpr int kWaitLimitMs = 20000;
// What follows a screen change once it is shown: the rest of the status line, say.
constexpr int kQuietMs = 40;
constexpr int kRows = 25;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string Trimmed(std::string_view line) {
  size_t end = line.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(line.substr(0, end + 1));
}

// The route file of the largest list, written once for every benchmark here, and its lines.
struct RouteFile {
  ScratchDir dir;
  std::vector<std::string> lines;
  size_t bytes = 0;
  RouteFile() {
    std::string text = RouteText(kSystemAddress, kBbsName, MakeNodes(kLargest));
    WriteFileOrDie(dir.path() / "ROUTE.FD", text);
    bytes = text.size();
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\r\n", at);
      lines.push_back(Trimmed(std::string_view(text).substr(at, end - at)));
      at = end + 2;
    }
  }
};

const RouteFile& TheRouteFile() {
  static const RouteFile file;
  return file;
}

// One of the two pagers on the route file, and what its terminal of `rows` x `cols` shows.
class Pager {
 public:
  explicit Pager(bool less, int rows = kRows, int cols = 80)
      : program_(less ? "/usr/bin/less" : VIEWIT_BINARY,
                 less ? std::vector<std::string>{"less", "ROUTE.FD"}
                      : std::vector<std::string>{"VIEWIT.EXE", "#$*"},
                 {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin", "LESSHISTFILE=-",
                  "HOME=" + TheRouteFile().dir.path().string()},
                 TheRouteFile().dir.path(), "q", rows, cols),
        rows_(rows) {}

  bool ok() const { return program_.ok(); }

  // Takes in what comes until `done` holds; false when it never does.
  bool Until(const std::function<bool()>& done) { return program_.Until(done, kWaitLimitMs); }
  // The bytes the terminal was sent for `keys` until `done` holds and it is quiet again.
  std::optional<double> BytesFor(std::string_view keys, const std::function<bool()>& done) {
    return program_.BytesFor(keys, done, kQuietMs, kWaitLimitMs);
  }
  // The time from `keys` until `done` holds; `settled` first waits until all is quiet.
  std::optional<double> MsFor(std::string_view keys, const std::function<bool()>& done,
                              bool settled = true) {
    if (settled) program_.Settle(kQuietMs);
    auto start = Clock::now();
    program_.Send(keys);
    if (!Until(done)) return std::nullopt;
    return MsSince(start);
  }

  // Row `row` shows line `line` of the file (from 0).
  bool Shows(int row, size_t line) const {
    return program_.screen().Row(row) == TheRouteFile().lines[line];
  }
  // The page from line `first` on: its first and last text rows.
  bool ShowsPage(size_t first) const {
    return Shows(1, first) && Shows(rows_ - 1, first + static_cast<size_t>(rows_) - 2);
  }
  bool ShowsAnywhere(size_t line) const {
    for (int row = 1; row < rows_; ++row) {
      if (Shows(row, line)) return true;
    }
    return false;
  }
  std::string StatusRow() const { return program_.screen().Row(rows_); }
  int text_rows() const { return rows_ - 1; }

  // The peak resident memory of the program, from the kernel.
  std::optional<double> PeakBytes() const {
    std::ifstream status("/proc/" + std::to_string(program_.pid()) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;
    }
    return std::nullopt;
  }

 private:
  Watched program_;
  int rows_;
};

void ViewerFirstPage(benchmark::State& state) {
  TheRouteFile();
  for (auto _ : state) {
    auto start = Clock::now();
    Pager pager(state.range(0) != 0);
    if (!pager.ok() || !pager.Until([&] { return pager.ShowsPage(0); })) {
      state.SkipWithError("the first page never showed");
      return;
    }
    state.SetIterationTime(MsSince(start) / 1000);
  }
}
BENCHMARK(ViewerFirstPage)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A sysop's few keys: End at once, two page turns, two lines down and one up, End after a look, a
// search typed and run to the end of the file; then the peak memory of it all.
void ViewerKeys(benchmark::State& state) {
  const RouteFile& file = TheRouteFile();
  size_t last = file.lines.size() - 1;
  // "End of Schedule D" is on the line before the last, and nowhere else.
  const std::string search = "End of Schedule D";
  std::map<std::string, std::optional<double>> figures;
  for (auto _ : state) {
    Pager pager(state.range(0) != 0);
    if (!pager.ok() || !pager.Until([&] { return pager.ShowsPage(0); })) {
      state.SkipWithError("the first page never showed");
      return;
    }
    // End at once, then again after a look at the first page.
    figures["end_at_once_ms"] = pager.MsFor(
        "G", [&] { return pager.Shows(kRows - 1, last); }, false);
    pager.MsFor("g", [&] { return pager.ShowsPage(0); });
    pager.BytesFor(" ", [&] { return pager.ShowsPage(24); });
    figures["page_turn_bytes"] = pager.BytesFor(" ", [&] { return pager.ShowsPage(48); });
    figures["line_bytes"] = pager.BytesFor("j", [&] { return pager.ShowsPage(49); });
    // The next one starts where the line before left the cursor: in the text, not on the
    // status line.
    figures["next_line_bytes"] = pager.BytesFor("j", [&] { return pager.ShowsPage(50); });
    figures["line_up_bytes"] = pager.BytesFor("k", [&] { return pager.ShowsPage(49); });
    figures["end_ms"] = pager.MsFor("G", [&] { return pager.Shows(kRows - 1, last); });
    pager.MsFor("g", [&] { return pager.ShowsPage(0); });
    pager.BytesFor("/E", [&] { return pager.StatusRow() == "/E"; });
    figures["search_char_bytes"] = pager.BytesFor("n", [&] { return pager.StatusRow() == "/En"; });
    pager.BytesFor(search.substr(2), [&] { return pager.StatusRow() == "/" + search; });
    figures["search_to_end_ms"] = pager.MsFor("\r", [&] { return pager.ShowsAnywhere(last - 1); });
    figures["peak_bytes"] = pager.PeakBytes();
  }
  for (const auto& [name, value] : figures) {
    if (!value) {
      state.SkipWithError(("not measured: " + name).c_str());
      return;
    }
    state.counters[name] = *value;
  }
  state.counters["file_bytes"] = static_cast<double>(file.bytes);
}
BENCHMARK(ViewerKeys)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Two lines down and one up on a terminal of another size (arguments: which pager, rows, columns),
// after two page turns, as in ViewerKeys.
void ViewerLineAtSize(benchmark::State& state) {
  int rows = static_cast<int>(state.range(1));
  int cols = static_cast<int>(state.range(2));
  std::optional<double> down, next, up;
  for (auto _ : state) {
    Pager pager(state.range(0) != 0, rows, cols);
    size_t page = static_cast<size_t>(pager.text_rows());
    if (!pager.ok() || !pager.Until([&] { return pager.ShowsPage(0); })) {
      state.SkipWithError("the first page never showed");
      return;
    }
    pager.BytesFor(" ", [&] { return pager.ShowsPage(page); });
    pager.BytesFor(" ", [&] { return pager.ShowsPage(2 * page); });
    down = pager.BytesFor("j", [&] { return pager.ShowsPage(2 * page + 1); });
    next = pager.BytesFor("j", [&] { return pager.ShowsPage(2 * page + 2); });
    up = pager.BytesFor("k", [&] { return pager.ShowsPage(2 * page + 1); });
  }
  if (!down || !next || !up) {
    state.SkipWithError("a line never moved");
    return;
  }
  state.counters["line_bytes"] = *down;
  state.counters["next_line_bytes"] = *next;
  state.counters["line_up_bytes"] = *up;
}
BENCHMARK(ViewerLineAtSize)
    ->Args({0, 60, 200})
    ->Args({1, 60, 200})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The peak memory of End and a search on a large screen (200x60): what a screen holds
// grows with it.
void ViewerMemoryLargeScreen(benchmark::State& state) {
  const RouteFile& file = TheRouteFile();
  size_t last = file.lines.size() - 1;
  std::optional<double> peak;
  for (auto _ : state) {
    Pager pager(state.range(0) != 0, 60, 200);
    if (!pager.ok() || !pager.Until([&] { return pager.Shows(1, 0); })) {
      state.SkipWithError("the first page never showed");
      return;
    }
    pager.MsFor(
        "G", [&] { return pager.ShowsAnywhere(last); }, false);
    pager.MsFor("g", [&] { return pager.Shows(1, 0); });
    pager.MsFor("/End of Schedule D\r", [&] { return pager.ShowsAnywhere(last - 1); });
    peak = pager.PeakBytes();
  }
  if (!peak) {
    state.SkipWithError("not measured: peak_bytes");
    return;
  }
  state.counters["peak_bytes"] = *peak;
}
BENCHMARK(ViewerMemoryLargeScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace talwick::bench
