// `talwick --make` at the largest list, as cron runs it: the whole process from its
// start to its exit, standard input from /dev/null, no terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "base/files.h"
#include "fixtures.h"

namespace talwick::bench {
namespace {

void MakeOptionProcess(benchmark::State& state) {
  ScratchDir dir;
  WriteFileOrDie(dir.path() / kConfigFileName, std::string(kSystemAddress) + "\r\n" +
                                                   std::string(kBbsName) + "\r\nSam Sysop\r\n");
  WriteFileOrDie(dir.path() / kNodeFileName,
                 NodeFileBytes(MakeNodes(static_cast<int>(state.range(0)))));
  // argv points into this string, so it has to stay alive and unchanged until the last spawn.
  std::string where = dir.path().string();
  char* argv[] = {const_cast<char*>("talwick"), const_cast<char*>("-C"), where.data(),
                  const_cast<char*>("--make"), nullptr};
  // A fixed environment keeps the caller's locale and variables out of the figure.
  char* envp[] = {const_cast<char*>("LANG=C.UTF-8"), const_cast<char*>("PATH=/usr/bin:/bin"),
                  nullptr};
  // Built once outside the loop and used again by each spawn, so only the process itself is timed.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = -1;
    int status = 0;
    // The tests run in order: waitpid is reached only with a pid from a successful spawn, and the
    // status is read only after that child was reaped. Death by a signal fails like a non-zero
    // exit.
    if (posix_spawn(&pid, TALWICK_BINARY, &actions, nullptr, argv, envp) != 0 ||
        ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("talwick --make failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}
// The work is done in a child while this process waits, so wall time is what counts. Five
// repetitions give the reporter a median to keep.
BENCHMARK(MakeOptionProcess)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace
}  // namespace talwick::bench
