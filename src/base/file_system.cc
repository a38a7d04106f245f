/*
 * Hands each FileSystem call straight to the system, so results and errno reach the caller
 * unchanged.
 */
#include "base/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace talwick {
namespace {

class SystemCalls : public FileSystem {
 public:
  // A short count or EINTR is not retried here; that is left to the caller.
  ssize_t Write(int fd, const void* bytes, size_t size) const override {
    return ::write(fd, bytes, size);
  }
  ssize_t WriteAt(int fd, const void* bytes, size_t size, off_t offset) const override {
    return ::pwrite(fd, bytes, size, offset);
  }
  int Flush(int fd) const override { return ::fsync(fd); }
  int RenameAt(int from_dir, const char* from, int to_dir, const char* to) const override {
    return ::renameat(from_dir, from, to_dir, to);
  }
};

}  // namespace

const FileSystem& RealFileSystem() {
  // Built once on first use, even when threads race for it.
  static const SystemCalls calls;
  return calls;
}

}  // namespace talwick
