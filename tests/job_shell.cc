// A stand-in for a job-control shell, for the end-to-end tests: runs one program as the
// terminal's foreground job in a process group of its own, the way a login shell does.
// When the job stops (Ctrl-Z), the shell takes the terminal back and waits for a line on
// it; any line then works as "fg": the job gets the terminal and SIGCONT again. Ends with
// the job's exit status, or 128 plus the signal that ended it.
//
// Usage: job_shell [--ignore-hangup] program [args...]
// --ignore-hangup keeps the shell alive when the terminal hangs up, so the job sees its
// input end instead of getting the hang-up signal the session leader would pass on.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

void GiveTerminalTo(pid_t group) { ::tcsetpgrp(STDIN_FILENO, group); }

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  if (argc > first && std::strcmp(argv[first], "--ignore-hangup") == 0) {
    ::signal(SIGHUP, SIG_IGN);
    ++first;
  }
  if (argc <= first) return 2;
  // A shell changes the terminal's foreground group from the background now and then.
  ::signal(SIGTTOU, SIG_IGN);
  pid_t job = ::fork();
  if (job < 0) return 3;
  if (job == 0) {
    ::setpgid(0, 0);
    GiveTerminalTo(::getpid());
    ::signal(SIGTTOU, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    ::execv(argv[first], argv + first);
    ::_exit(127);
  }
  ::setpgid(job, job);
  GiveTerminalTo(job);
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) < 0) return 4;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    if (WIFSTOPPED(status)) {
      GiveTerminalTo(::getpgrp());
      char line[256];
      if (::read(STDIN_FILENO, line, sizeof line) <= 0) {
        ::kill(-job, SIGKILL);  // nobody left to bring it back
        continue;
      }
      GiveTerminalTo(job);
      ::kill(-job, SIGCONT);
    }
  }
}
