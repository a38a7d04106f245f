// Running the built talwick as a script does: no terminal anywhere, standard input from
// /dev/null, what it prints captured.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace talwick::testing {

struct CommandRun {
  int status = -1;  // the exit status; -1 when it did not exit by itself
  std::string out;
  std::string err;
};

// Runs talwick with `args` in `dir`. `env` is its whole environment besides PATH.
// `wrapper` is a command that runs talwick (such as prlimit and its arguments).
CommandRun RunTalwick(const std::filesystem::path& dir, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {"LANG=C.UTF-8"},
                      const std::vector<std::string>& wrapper = {});

}  // namespace talwick::testing
