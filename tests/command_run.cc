/*
 * Starts a program in a child process without a controlling terminal and collects its output and
 * exit status. RunTalwick and RunCommand both go through RunTalwickAs, which builds the argument
 * list and environment, forks, and reads two pipes in the parent until both close or a minute has
 * passed. Only then is the child reaped and its status filled in.
 */
#include "command_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace talwick::testing {

CommandRun RunTalwick(const std::filesystem::path& dir, const std::vector<std::string>& args,
                      const std::vector<std::string>& env) {
  return RunTalwickAs({}, dir, args, env);
}

CommandRun RunCommand(const std::filesystem::path& dir, const std::vector<std::string>& argv,
                      const std::vector<std::string>& env) {
  RunAs who;
  // An empty argv throws std::out_of_range here, before begin() + 1 below could step past the end.
  who.program = argv.at(0);
  return RunTalwickAs(who, dir, std::vector<std::string>(argv.begin() + 1, argv.end()), env);
}

CommandRun RunTalwickAs(const RunAs& who, const std::filesystem::path& dir,
                        const std::vector<std::string>& args, const std::vector<std::string>& env) {
  int out_pipe[2], err_pipe[2];
  // Close-on-exec drops the child's original pipe ends at exec, while the dup2 copies on 1 and 2
  // stay open. When a pipe cannot be made, the result is empty with status -1.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return {};
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return {};
  std::vector<std::string> strings = who.wrapper;
  strings.push_back(who.program.string());
  strings.insert(strings.end(), args.begin(), args.end());
  // These pointers lead into strings, which must be complete by now and stay unchanged until the
  // exec.
  std::vector<char*> argv;
  for (std::string& arg : strings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = env;
  const char* path = std::getenv("PATH");
  environment.push_back(std::string("PATH=") + (path ? path : "/usr/bin:/bin"));
  // The sanitizers' settings go along, so that a sanitized build reports the same way.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name))
      environment.push_back(std::string(name) + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string where = dir.string();
  std::string input = who.input.string();

  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open(input.c_str(), O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::setsid();  // no controlling terminal either
    // Groups go first: once setuid has given up root, the process may no longer change them.
    if (who.gid >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(who.gid) != 0)) ::_exit(125);
    if (who.uid >= 0 && ::setuid(who.uid) != 0) ::_exit(125);
    if (::chdir(where.c_str()) != 0) ::_exit(126);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  CommandRun run;
  // Generous: a loaded machine may take long; a run that waits for a key never ends.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  pollfd fds[] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[] = {&run.out, &run.err};
  int open_pipes = 2;
  while (open_pipes > 0 && std::chrono::steady_clock::now() < deadline) {
    if (::poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        ::close(fds[i].fd);
        // poll skips a negative descriptor, so the finished pipe keeps its slot and the other one
        // still matches its sink.
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  // Without the kill, waitpid could block on a program that never ends; one killed here is
  // reported as -1.
  if (open_pipes > 0) ::kill(pid, SIGKILL);
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace talwick::testing
