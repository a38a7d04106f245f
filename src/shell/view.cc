#include "shell/view.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/runtime_failure.h"
#include "base/signals_held.h"
#include "base/system_disk.h"
#include "dialogs/dialog_steps.h"
#include "shell/batch_file.h"

extern char** environ;

namespace talwick {
namespace {

namespace fs = std::filesystem;

// The batch line's command for /bin/sh: quoted, since the shell would read `#` as the
// start of a comment and `$*` as an expansion. The viewer gets the text unchanged. The
// shell becomes the viewer (exec), so the child talwick waits for is the viewer itself
// and an ending signal can reach it.
constexpr const char* kViewerCommand = "exec VIEWIT.EXE '#$*'";

}  // namespace

std::string AbsolutePathEntries(std::string_view path) {
  std::string kept;
  while (true) {
    size_t end = path.find(':');
    std::string_view entry = path.substr(0, end);
    if (!entry.empty() && entry.front() == '/') {
      if (!kept.empty()) kept += ':';
      kept += entry;
    }
    if (end == std::string_view::npos) return kept;
    path.remove_prefix(end + 1);
  }
}

namespace {

// The viewer's search path: the program's own places first, so that the supplied viewer
// is the one run wherever it is installed: the directory of the talwick executable (the
// build tree keeps the viewer there), then the helper directory the viewer is installed
// in, found from talwick's own place so that any prefix works. The sysop's PATH comes
// after them, for a talwick without its viewer, and only its absolute entries: the
// shell would look in the node directory for a relative or empty one, where others may
// put a program of theirs.
std::string ViewerSearchPath(const char* path, const fs::path& install_dir) {
  std::string search;
  if (!install_dir.empty()) {
    for (const fs::path& dir :
         {install_dir, (install_dir / TALWICK_VIEWER_DIR).lexically_normal()}) {
      std::string entry = dir.string();
      // A colon cannot be written in an entry; a relative one is never searched.
      if (entry.find(':') != std::string::npos || !dir.is_absolute()) continue;
      search += (search.empty() ? "" : ":") + entry;
    }
  }
  std::string sysops;
  if (path != nullptr) {
    sysops = AbsolutePathEntries(path);
  } else {
    // No PATH at all: the shell would use the system's default one.
    size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size > 0) {
      sysops.resize(size);
      ::confstr(_CS_PATH, sysops.data(), size);
      sysops.resize(size - 1);
    }
  }
  if (!sysops.empty()) search += (search.empty() ? "" : ":") + sysops;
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

// What the handler below needs: the running viewer, the batch file to take away and its
// directory (open), whose lock the removal takes.
volatile sig_atomic_t running_viewer = 0;
char batch_name[NAME_MAX + 1];
int batch_dir = -1;
struct sigaction talwick_handling[NSIG];

// Waits up to `ms` for the viewer to end, and reaps it. Async-signal-safe.
bool ViewerEnded(pid_t viewer, int ms) {
  for (int waited = 0;; waited += 10) {
    int status;
    if (::waitpid(viewer, &status, WNOHANG) != 0) return true;
    if (waited >= ms) return false;
    timespec step{0, 10'000'000};
    ::nanosleep(&step, nullptr);
  }
}

// RUNIT.BAT taken away under the directory's lock, as every change is; when the lock
// does not come within a second, the file is left for the next menu pass.
// Async-signal-safe.
void RemoveBatchFileNow() {
  if (batch_name[0] != '\0' && batch_dir >= 0) RemoveUnderLockNow(batch_dir, batch_name);
}

// Terminate or hang-up while the viewer runs: the viewer ends first (killed if it does not
// go within half a second), RUNIT.BAT goes, and then talwick's own handling of the signal
// gives the terminal back and ends the program.
void OnEndingSignalWhileViewing(int sig) {
  pid_t viewer = running_viewer;
  if (viewer > 0) {
    ::kill(viewer, sig);
    if (!ViewerEnded(viewer, 500)) {
      ::kill(viewer, SIGKILL);
      ViewerEnded(viewer, 500);
    }
  }
  RemoveBatchFileNow();
  ::sigaction(sig, &talwick_handling[sig], nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, sig);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  ::raise(sig);
}

// True once the viewer has stopped within `ms`; false when it ended or goes on running.
// Leaves it to be waited for. Async-signal-safe.
bool ViewerStopped(pid_t viewer, int ms) {
  for (int waited = 0;; waited += 10) {
    siginfo_t info{};
    if (::waitid(P_PID, viewer, &info, WSTOPPED | WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    if (info.si_pid == viewer) return info.si_code == CLD_STOPPED;
    if (waited >= ms) return false;
    timespec step{0, 10'000'000};
    ::nanosleep(&step, nullptr);
  }
}

// Ctrl-Z while the viewer runs: the terminal suspends the viewer too, and the viewer gives
// the terminal back before it stops. talwick stops only after that, since the sysop's shell
// takes the terminal back as soon as talwick stops and a viewer still at work on it would
// be stopped half way, the terminal left raw. A viewer that does not stop keeps talwick
// running with it.
void OnSuspendWhileViewing(int) {
  int saved_errno = errno;
  pid_t viewer = running_viewer;
  if (viewer > 0 && ViewerStopped(viewer, 1000)) {
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction mine {};
    ::sigaction(SIGTSTP, &stop, &mine);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    ::raise(SIGTSTP);
    // Running again: the resume went to the viewer as well.
    ::sigaction(SIGTSTP, &mine, nullptr);
  }
  errno = saved_errno;
}

// What the shell ends with when it cannot find the viewer, or cannot run what it found.
constexpr int kShellNotFound = 127;
constexpr int kShellCannotExecute = 126;

constexpr int kKeyboardSignals[] = {SIGINT, SIGQUIT};
// Terminate and hang-up: while the viewer runs they end it, and talwick with it.
constexpr int kSignalsEndingTheViewer[] = {SIGTERM, SIGHUP};

// For as long as the viewer runs: interrupt and quit typed on the terminal reach the
// viewer, and talwick stays alive through them; terminate and hang-up end the viewer
// with talwick; a suspend stops talwick after the viewer. talwick gets its own handling back
// afterwards.
class ViewerSignals {
 public:
  ViewerSignals(const std::string& batch, int dir) {
    // A name too long to keep is left for the next menu pass to take away.
    size_t size = batch.size() < sizeof batch_name ? batch.size() : 0;
    batch.copy(batch_name, size);
    batch_name[size] = '\0';
    batch_dir = dir;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int sig : kKeyboardSignals) ::sigaction(sig, &ignore, &talwick_handling[sig]);
    struct sigaction ending {};
    ending.sa_handler = OnEndingSignalWhileViewing;
    sigfillset(&ending.sa_mask);
    for (int sig : kSignalsEndingTheViewer) ::sigaction(sig, &ending, &talwick_handling[sig]);
    struct sigaction suspend {};
    suspend.sa_handler = OnSuspendWhileViewing;
    sigemptyset(&suspend.sa_mask);
    suspend.sa_flags = SA_RESTART;
    ::sigaction(SIGTSTP, &suspend, &talwick_handling[SIGTSTP]);
  }
  ~ViewerSignals() {
    batch_dir = -1;
    for (int sig : kKeyboardSignals) ::sigaction(sig, &talwick_handling[sig], nullptr);
    for (int sig : kSignalsEndingTheViewer) ::sigaction(sig, &talwick_handling[sig], nullptr);
    ::sigaction(SIGTSTP, &talwick_handling[SIGTSTP], nullptr);
  }
  ViewerSignals(const ViewerSignals&) = delete;
  ViewerSignals& operator=(const ViewerSignals&) = delete;
};

// Starts /bin/sh with the viewer command in `dir` and waits for it; the shell itself
// reports a viewer it cannot find or run, and then ends with 127 or 126: false. Throws
// RuntimeFailure when the shell cannot be started.
bool RunViewerCommand(const SystemDisk& dir, const fs::path& install_dir) {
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
  std::string work_dir = dir.where().string();
  posix_spawn_file_actions_addfchdir_np(&actions, dir.fd());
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

  pid_t child = 0;
  int error;
  {
    // Terminate and hang-up wait while the viewer's process id is being noted or
    // forgotten, so the handler never acts on a process id half known or already reused.
    SignalsHeld held(kSignalsEndingTheViewer);
    error = ::posix_spawn(&child, shell, &actions, &attributes, argv, envp.data());
    if (error == 0) running_viewer = child;
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    throw RuntimeFailure(std::string("cannot start /bin/sh in ") + work_dir + ": " +
                         std::strerror(error));
  }
  // Waits for the end without reaping, so that the process id stays the viewer's until
  // the handler no longer knows it.
  siginfo_t info{};
  while (::waitid(P_PID, child, &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  SignalsHeld held(kSignalsEndingTheViewer);
  running_viewer = 0;
  int status = 0;
  ::waitpid(child, &status, 0);
  // The viewer's own exit status means nothing to the program.
  bool not_started = WIFEXITED(status) && (WEXITSTATUS(status) == kShellNotFound ||
                                           WEXITSTATUS(status) == kShellCannotExecute);
  return !not_started;
}

}  // namespace

void ViewRouteFile(Console& console, const SystemDisk& disk, const fs::path& install_dir) {
  ViewerSignals signals(disk.Find(kBatchFileName), disk.fd());
  WriteBatchFile(disk, ScreenNotice(console));
  // The menu stays visible until the viewer draws over it; where the terminal keeps the
  // program's screen apart, the viewer starts on the shell's.
  Present(console);
  Terminal& terminal = console.terminal;
  terminal.Release();
  bool started;
  try {
    started = RunViewerCommand(disk, install_dir);
  } catch (...) {
    terminal.Reclaim();
    throw;
  }
  // The shell's word on why stays on the screen until the sysop has read it.
  if (!started) {
    terminal.Reclaim(/*show_own_screen=*/false);
    WaitForKeyAfterOutsideText(console, "Hit Space Bar to Continue....");
  }
  terminal.Reclaim();
}

}  // namespace talwick
