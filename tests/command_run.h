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
CommandRun RunTalwick(const std::filesystem::path& dir, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {"LANG=C.UTF-8"});
// The same with standard input from the file `input`.
CommandRun RunTalwickWithInput(const std::filesystem::path& dir,
                               const std::vector<std::string>& args,
                               const std::filesystem::path& input,
                               const std::vector<std::string>& env = {"LANG=C.UTF-8"});

// Who runs the program, and which program: a test run as root runs a copy as another
// user (a user's id and group id; -1 for the test's own). And what its standard input
// reads.
struct RunAs {
  std::filesystem::path program = TALWICK_BINARY;
  int uid = -1;
  int gid = -1;
  std::filesystem::path input = "/dev/null";
  // A command that runs the program (prlimit and its arguments, say); empty: none.
  std::vector<std::string> wrapper = {};
};
CommandRun RunTalwickAs(const RunAs& who, const std::filesystem::path& dir,
                        const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {"LANG=C.UTF-8"});

// The same for any program, `argv[0]` looked for on the PATH.
CommandRun RunCommand(const std::filesystem::path& dir, const std::vector<std::string>& argv,
                      const std::vector<std::string>& env);

}  // namespace talwick::testing
