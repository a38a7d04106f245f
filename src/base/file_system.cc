#include "base/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace talwick {

ssize_t SystemFileSystem::Write(int fd, const void* bytes, size_t size) const {
  return ::write(fd, bytes, size);
}

ssize_t SystemFileSystem::WriteAt(int fd, const void* bytes, size_t size, off_t offset) const {
  return ::pwrite(fd, bytes, size, offset);
}

int SystemFileSystem::Flush(int fd) const { return ::fsync(fd); }

int SystemFileSystem::RenameAt(int from_dir, const char* from, int to_dir, const char* to) const {
  return ::renameat(from_dir, from, to_dir, to);
}

}  // namespace talwick
