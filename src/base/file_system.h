// The calls through which the program's changes reach the disk: the writes, the flushes
// and the rename that puts a replacement in place. The program goes through the real
// calls; a test gives its own to make the disk fail at the call it wants.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace talwick {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // As write(2), pwrite(2), fsync(2) and renameat(2): the result, errno set on failure.
  virtual ssize_t Write(int fd, const void* bytes, size_t size) const = 0;
  virtual ssize_t WriteAt(int fd, const void* bytes, size_t size, off_t offset) const = 0;
  virtual int Flush(int fd) const = 0;
  virtual int RenameAt(int from_dir, const char* from, int to_dir, const char* to) const = 0;
};

// The system's own calls. It holds nothing: every caller may share it.
const FileSystem& RealFileSystem();

}  // namespace talwick
