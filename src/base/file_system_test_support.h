// A disk for the tests that fails where asked: it fills up from the n-th write on, or
// the n-th flush or rename fails. Every other call is the system's own, so the files in
// the test's directory show what a real failure there leaves behind.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "base/file_system.h"

namespace talwick {

class FailingFileSystem : public FileSystem {
 public:
  enum class Call { kWrite, kFlush, kRename };

  // Fails the `nth` call of `call` (counted from 1). A full disk (kWrite) stays full for
  // every later write; `partly` lets the first failing write put half its bytes out
  // before the disk is full, as a real disk does where a page is left.
  explicit FailingFileSystem(Call call, int nth = 1, bool partly = false)
      : call_(call), nth_(nth), partly_(partly) {}

  ssize_t Write(int fd, const void* bytes, size_t size) const override {
    if (!Fails(Call::kWrite)) return RealFileSystem().Write(fd, bytes, size);
    return Full([&](size_t part) { return RealFileSystem().Write(fd, bytes, part); }, size);
  }
  ssize_t WriteAt(int fd, const void* bytes, size_t size, off_t offset) const override {
    if (!Fails(Call::kWrite)) return RealFileSystem().WriteAt(fd, bytes, size, offset);
    return Full([&](size_t part) { return RealFileSystem().WriteAt(fd, bytes, part, offset); },
                size);
  }
  int Flush(int fd) const override {
    if (!Fails(Call::kFlush)) return RealFileSystem().Flush(fd);
    errno = EIO;
    return -1;
  }
  int RenameAt(int from_dir, const char* from, int to_dir, const char* to) const override {
    if (!Fails(Call::kRename)) return RealFileSystem().RenameAt(from_dir, from, to_dir, to);
    errno = EIO;
    return -1;
  }

  // Whether the failure came.
  bool failed() const { return failed_; }

 private:
  bool Fails(Call call) const {
    if (call != call_) return false;
    if (call == Call::kWrite && failed_) return true;
    if (++seen_ != nth_) return false;
    failed_ = true;
    return true;
  }
  template <typename WritePart>
  ssize_t Full(const WritePart& write_part, size_t size) const {
    if (partly_ && !wrote_part_ && size > 1) {
      wrote_part_ = true;
      return write_part(std::max<size_t>(size / 2, 1));
    }
    errno = ENOSPC;
    return -1;
  }

  Call call_;
  int nth_;
  bool partly_;
  mutable int seen_ = 0;
  mutable bool failed_ = false;
  mutable bool wrote_part_ = false;
};

}  // namespace talwick
