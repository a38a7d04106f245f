// talwick_bench: the program's costs at scale and the bytes it sends a terminal, set
// against its targets. Exits 1 when a target is missed. Run it through bench/run.
#include <benchmark/benchmark.h>

#include <iostream>

#include "report.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  talwick::bench::TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  int missed = reporter.PrintTables(std::cout);
  return missed == 0 ? 0 : 1;
}
