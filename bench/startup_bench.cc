// Start-up to the first menu frame on screen: the real talwick binary, spawned on a pty
// in a directory with a TALWICK.CFG, timed until a terminal fed with what it sent shows
// the menu's last overlay item.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "fixtures.h"
#include "pty_program.h"

namespace talwick::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWaitLimitMs = 5000;
// Row 9, column 35: the last of the overlay items the menu writes over its picture.
constexpr int kLastItemRow = 9;
constexpr int kLastItemCol = 35;
constexpr std::string_view kLastItem = "{V}iew ROUTE.FD";

// Argument 1: the terminal answers the character set question, as terminals do; 0: it
// answers nothing, and the program waits for the answer as long as it ever does.
void StartUpToMenu(benchmark::State& state) {
  bool answers = state.range(0) != 0;
  ScratchDir dir;
  WriteFileOrDie(dir.path() / "TALWICK.CFG", "1:234/56789\r\nThe Benchmark Board\r\nSam Sysop\r\n");
  size_t first_frame_bytes = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    Spawned program(TALWICK_BINARY, {"talwick"},
                    {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin"}, dir.path(),
                    "Q\r");
    if (!program.ok()) {
      state.SkipWithError("cannot spawn talwick on a pty");
      return;
    }
    ScreenModel screen(answers);
    size_t received = 0;
    bool shown = false;
    while (!shown) {
      std::string bytes = program.Receive(kWaitLimitMs);
      if (bytes.empty()) break;
      received += bytes.size();
      screen.Feed(bytes);
      if (std::string answer = screen.TakeAnswer(); !answer.empty()) program.Send(answer);
      shown = screen.TextAt(kLastItemRow, kLastItemCol, kLastItem.size()) == kLastItem;
    }
    auto seen = Clock::now();
    if (!shown) {
      state.SkipWithError("the menu never showed its last item");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(seen - start).count());
    // The rest of the first frame, if the pty handed it over in more than one read.
    for (std::string more = program.Receive(20); !more.empty(); more = program.Receive(20)) {
      received += more.size();
    }
    first_frame_bytes = received;
  }
  state.counters["pty_first_frame_bytes"] = static_cast<double>(first_frame_bytes);
}
BENCHMARK(StartUpToMenu)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace talwick::bench
