// Bytes the real program sends on a pty, by terminal type: the way out with Q, the add
// dialog's first screen and the make's "Done!" screen, each from the menu of a session of
// its own. What a type's terminfo entry has (back colour erase, an alternate screen, ECH)
// decides them.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "fixtures.h"
#include "pty_program.h"

namespace talwick::bench {
namespace {

constexpr int kWaitLimitMs = 5000;
constexpr int kQuietMs = 100;

// The menu is up once its last overlay item is.
bool ShowsMenu(const ScreenModel& screen) { return screen.TextAt(9, 35, 15) == "{V}iew ROUTE.FD"; }

bool ShowsAnywhere(const ScreenModel& screen, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (screen.Row(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// talwick with TERM=`term` in `dir`, at its menu; null when it never got there.
std::unique_ptr<Watched> AtTheMenu(const std::string& term, const ScratchDir& dir) {
  auto program = std::make_unique<Watched>(
      TALWICK_BINARY, std::vector<std::string>{"talwick"},
      std::vector<std::string>{"TERM=" + term, "LANG=C.UTF-8", "TALWICK_CHARSET=utf8",
                               "PATH=/usr/bin:/bin", "HOME=" + dir.path().string()},
      dir.path(), "Q\r");
  if (!program->ok() ||
      !program->Until([&] { return ShowsMenu(program->screen()); }, kWaitLimitMs)) {
    return nullptr;
  }
  return program;
}

void TerminalTypeBytes(benchmark::State& state) {
  const char* term = kTerminalTypes[state.range(0)];
  ScratchDir dir;
  WriteFileOrDie(dir.path() / "TALWICK.CFG", kConfigText);
  std::optional<double> quit, add, done;
  for (auto _ : state) {
    if (auto program = AtTheMenu(term, dir)) {
      program->BytesFor(
          "q", [] { return true; }, kQuietMs, kWaitLimitMs);  // the echo
      Watched& p = *program;
      quit = p.BytesFor(
          "\r", [&] { return p.Ended(); }, kQuietMs, kWaitLimitMs);
    }
    if (auto program = AtTheMenu(term, dir)) {
      Watched& p = *program;
      add = p.BytesFor(
          "a\r", [&] { return ShowsAnywhere(p.screen(), "Enter Node #"); }, kQuietMs, kWaitLimitMs);
    }
    if (auto program = AtTheMenu(term, dir)) {
      Watched& p = *program;
      p.BytesFor(
          "m\r", [&] { return ShowsAnywhere(p.screen(), "to Make The file"); }, kQuietMs,
          kWaitLimitMs);
      p.BytesFor(
          "y", [] { return true; }, kQuietMs, kWaitLimitMs);
      done = p.BytesFor(
          "\r", [&] { return ShowsAnywhere(p.screen(), "Done!"); }, kQuietMs, kWaitLimitMs);
    }
  }
  if (!quit || !add || !done) {
    state.SkipWithError((std::string("not measured on ") + term).c_str());
    return;
  }
  state.counters["quit_bytes"] = *quit;
  state.counters["add_bytes"] = *add;
  state.counters["done_bytes"] = *done;
}
BENCHMARK(TerminalTypeBytes)
    ->DenseRange(0, static_cast<int>(std::size(kTerminalTypes)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace talwick::bench
