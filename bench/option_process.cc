/*
 * Starts the talwick binary once, waits for it and judges its exit status. The wait is part of the
 * call, so a benchmark loop around it times the process from start to exit, along with the small
 * cost of building the arguments here.
 */
#include "option_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

namespace talwick::bench {

bool RunOptionProcess(benchmark::State& state, const std::vector<std::string>& args,
                      const std::filesystem::path& input, const std::vector<int>& statuses) {
  std::vector<std::string> strings = {"talwick"};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers go into strings, which must not grow or change after this.
  for (std::string& arg : strings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  char* envp[] = {const_cast<char*>("LANG=C.UTF-8"), const_cast<char*>("PATH=/usr/bin:/bin"),
                  nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int status = 0;
  // Each test needs the one before it: a pid to wait for, a reaped child, a normal exit, then a
  // status from the list.
  bool ran = posix_spawn(&pid, TALWICK_BINARY, &actions, nullptr, argv.data(), envp) == 0 &&
             ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
             std::find(statuses.begin(), statuses.end(), WEXITSTATUS(status)) != statuses.end();
  posix_spawn_file_actions_destroy(&actions);
  // The last argument names the failed run, so args must not be empty.
  if (!ran) state.SkipWithError(("talwick " + args.back() + " failed").c_str());
  return ran;
}

}  // namespace talwick::bench
