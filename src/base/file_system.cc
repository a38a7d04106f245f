#include "base/file_system.h"

#include <unistd.h>

#include <cstdio>

namespace talwick {
namespace {

class SystemCalls : public FileSystem {
 public:
  ssize_t Write(int fd, const void* bytes, size_t size) const override {
    return ::write(fd, bytes, size);
  }
  ssize_t WriteAt(int fd, const void* bytes, size_t size, off_t offset) const override {
    return ::pwrite(fd, bytes, size, offset);
  }
  int Flush(int fd) const override { return ::fsync(fd); }
  int Rename(const char* from, const char* to) const override { return ::rename(from, to); }
};

}  // namespace

const FileSystem& RealFileSystem() {
  static const SystemCalls calls;
  return calls;
}

}  // namespace talwick
