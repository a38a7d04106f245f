// Loaded into talwick (LD_PRELOAD) by the flush tests: notes every flush to disk, every
// rename and every file made new in the order they happen, and makes the flush of one
// file fail.
//   TALWICK_SHIM_LOG         file that gets one line per call: "fsync NAME", "rename NAME",
//                            "create NAME" (an open with O_CREAT | O_EXCL that made a
//                            file other than a temporary one)
//   TALWICK_SHIM_FAIL_FSYNC  NAME whose flush fails with EIO
// NAME is the file name without its directory, "<directory>" for a directory, and the
// name a temporary file stands in for (".ROUTE.FD.Ab12Cd" is ROUTE.FD).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string NameOf(std::string path) {
  path = path.substr(path.find_last_of('/') + 1);
  // mkstemp's temporary ".NAME.XXXXXX"
  if (path.size() > 8 && path[0] == '.' && path[path.size() - 7] == '.') {
    path = path.substr(1, path.size() - 8);
  }
  return path;
}

void Note(const std::string& line) {
  const char* log = std::getenv("TALWICK_SHIM_LOG");
  if (log == nullptr) return;
  int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string text = line + "\n";
  if (::write(fd, text.data(), text.size()) < 0) {
  }
  ::close(fd);
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static auto real = Real<int (*)(int)>("fsync");
  struct stat info {};
  std::string name = "?";
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    name = "<directory>";
  } else {
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n > 0) name = NameOf(std::string(target, static_cast<size_t>(n)));
  }
  Note("fsync " + name);
  const char* fail = std::getenv("TALWICK_SHIM_FAIL_FSYNC");
  if (fail != nullptr && name == fail) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  static auto real = Real<int (*)(const char*, const char*)>("rename");
  Note("rename " + NameOf(to));
  return real(from, to);
}

extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  Note("rename " + NameOf(to));
  return real(from_dir, from, to_dir, to);
}

extern "C" int openat(int dir, const char* path, int flags, ...) {
  static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list rest;
    va_start(rest, flags);
    mode = va_arg(rest, mode_t);
    va_end(rest);
  }
  int fd = real(dir, path, flags, mode);
  std::string name = std::string(path).substr(std::string(path).find_last_of('/') + 1);
  if (fd >= 0 && (flags & O_CREAT) && (flags & O_EXCL) && name[0] != '.') Note("create " + name);
  return fd;
}
