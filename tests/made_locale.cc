/*
 * Runs localedef in a forked child to compile a locale into the object's temporary directory, then
 * records the outcome in why_not_, which stays empty on success.
 */
#include "made_locale.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace talwick::testing {

MadeLocale::MadeLocale(const std::string& source, const std::string& charmap,
                       const std::string& name) {
  std::string out = (dir_.path() / name).string();
  pid_t pid = ::fork();
  if (pid == 0) {
    int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(null_fd, 1);
    ::dup2(null_fd, 2);
    // -c: a warning about the source (a character the map lacks) is no reason to stop.
    ::execlp("localedef", "localedef", "-c", "-i", source.c_str(), "-f", charmap.c_str(),
             out.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    why_not_ = "localedef did not run";
  } else if (WEXITSTATUS(status) == 127) {
    // 127 is the child's own exit code for an execlp that returned.
    why_not_ = "no localedef (Debian package libc-bin)";
  } else if (!std::filesystem::exists(std::filesystem::path(out) / "LC_CTYPE")) {
    // The LC_CTYPE file decides, not the exit status: localedef can return nonzero after mere
    // warnings and still have written the locale.
    why_not_ = "localedef could not make " + name + " from " + source + " and " + charmap +
               " (Debian package locales)";
  }
}

}  // namespace talwick::testing
