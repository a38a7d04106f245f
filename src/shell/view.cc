#include "shell/view.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/runtime_failure.h"

extern char** environ;

namespace talwick {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBatchText = "@ECHO OFF\r\nCLS\r\nVIEWIT.EXE #$*\r\nCLS\r\n";

// The batch line's command for /bin/sh: quoted, since the shell would read `#` as the
// start of a comment and `$*` as an expansion. The viewer gets the text unchanged.
constexpr const char* kViewerCommand = "VIEWIT.EXE '#$*'";

// The viewer's search path: the sysop's PATH first, then the directory of the talwick
// executable (the build tree keeps the viewer there), then the helper directory the
// viewer is installed in, found from talwick's own place so that any prefix works.
std::string ViewerSearchPath(const char* path, const fs::path& install_dir) {
  std::string search;
  if (path != nullptr) {
    search = path;
  } else {
    // No PATH at all: the shell would use the system's default one.
    size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size > 0) {
      search.resize(size);
      ::confstr(_CS_PATH, search.data(), size);
      search.resize(size - 1);
    }
  }
  if (install_dir.empty()) return search;
  for (const fs::path& dir : {install_dir, (install_dir / TALWICK_VIEWER_DIR).lexically_normal()}) {
    std::string entry = dir.string();
    // A colon cannot be written in an entry.
    if (entry.find(':') != std::string::npos) continue;
    search += search.empty() ? entry : ":" + entry;
  }
  return search;
}

// The process environment with PATH replaced; talwick's own stays untouched.
std::vector<std::string> ViewerEnvironment(const fs::path& install_dir) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "PATH=", 5) != 0) entries.emplace_back(*entry);
  }
  entries.push_back("PATH=" + ViewerSearchPath(std::getenv("PATH"), install_dir));
  return entries;
}

// Interrupt and quit typed on the terminal reach the viewer; talwick stays alive
// through them and gets its own handling back afterwards.
class KeyboardSignalsIgnored {
 public:
  KeyboardSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &interrupt_);
    ::sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~KeyboardSignalsIgnored() {
    ::sigaction(SIGINT, &interrupt_, nullptr);
    ::sigaction(SIGQUIT, &quit_, nullptr);
  }
  KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
  KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

// Starts /bin/sh with the viewer command in `dir` and waits for it; the shell itself
// reports a viewer it cannot find or run. Throws RuntimeFailure when the shell cannot
// be started.
void RunViewerCommand(const fs::path& dir, const fs::path& install_dir) {
  std::vector<std::string> environment = ViewerEnvironment(install_dir);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char shell[] = "/bin/sh";
  char dash_c[] = "-c";
  std::string command = kViewerCommand;
  char* argv[] = {shell, dash_c, command.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  std::string work_dir = dir.empty() ? std::string(".") : dir.string();
  posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());
  // The child starts with the usual dispositions and nothing blocked, whatever
  // talwick holds at this moment.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU}) {
    sigaddset(&defaults, sig);
  }
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  KeyboardSignalsIgnored ignored;
  pid_t child = 0;
  int error = ::posix_spawn(&child, shell, &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    throw RuntimeFailure(std::string("cannot start /bin/sh in ") + work_dir + ": " +
                         std::strerror(error));
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The viewer's exit status means nothing to the program.
}

}  // namespace

void ViewRouteFile(Program& program) {
  ReplaceFile(FindFile(program.dir, kBatchFileName), kBatchText);
  // The menu stays visible until the viewer draws over it.
  Present(program.console);
  Terminal& terminal = program.console.terminal;
  terminal.Release();
  try {
    RunViewerCommand(program.dir, program.install_dir);
  } catch (...) {
    terminal.Reclaim();
    throw;
  }
  terminal.Reclaim();
}

}  // namespace talwick
