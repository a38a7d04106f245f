// Collects the figures of a run and sets them against the targets, as markdown tables.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace talwick::bench {

// One screen change of a dialog session: the bytes sent, and what the screen would
// have cost drawn from scratch and as its changed cells alone.
struct Change {
  std::string label;
  double sent = 0, scratch = 0, plain = 0;
  bool message = false, done = false;
};

// One benchmark's result: its real time (the median where it ran several times) and
// its counters.
struct Figure {
  double ms = 0;
  std::map<std::string, double> counters;
};

// The console report as usual, keeping every figure for the tables at the end.
class TargetReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // The tables: the targets first, then the figures behind them. Returns how many
  // targets were missed.
  int PrintTables(std::ostream& out) const;

  // By name and argument, e.g. "RouteTextInMemory/32767".
  std::optional<Figure> Find(const std::string& name) const;
  std::optional<double> Counter(const std::string& name, const std::string& counter) const;
  // The screen changes a dialog session counted.
  std::vector<Change> Changes(const std::string& name) const;

 private:
  std::map<std::string, Figure> figures_;
  std::vector<std::string> order_;  // the names in the order they ran
  std::vector<std::string> errors_;
};

}  // namespace talwick::bench
