// Running talwick with an option as cron runs it: the whole process, no terminal.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace talwick::bench {

// Runs talwick with `args`, standard input from `input`, its output to /dev/null, and
// waits for its exit. False, with the benchmark's error set, when it did not exit with
// one of `statuses`.
bool RunOptionProcess(benchmark::State& state, const std::vector<std::string>& args,
                      const std::filesystem::path& input = "/dev/null",
                      const std::vector<int>& statuses = {0});

}  // namespace talwick::bench
