/*
 * Opens and reads files by path in two ways. OpenRegularFile resolves the path with
 * WalkToDirectory and FinalPlace and opens the name found there, and OpenFileToRead wraps its
 * descriptor as a ReadFile. TryReadNamedFile and ReadNamedFileInPieces instead use OpenNamedFile,
 * a plain open that lets the kernel follow links, and pass the bytes on through
 * ReadDescriptorInPieces; they differ only in how a failure is reported.
 */
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/file_place.h"
#include "base/runtime_failure.h"
#include "base/text.h"

namespace talwick {

namespace fs = std::filesystem;

fs::path FindFile(const fs::path& dir, std::string_view name) {
  fs::path exact = dir / name;
  std::error_code ec;
  if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact;
  // An error, in opening the directory or on the way, ends the search as if nothing matched. With
  // several spellings present, the first one the directory lists wins.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (SameIgnoringCase(entry, name)) return it->path();
  }
  return exact;
}

bool NameExists(const fs::path& path) {
  std::error_code ec;
  // A failed look other than "not found", such as a denied permission, also counts as existing.
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

int OpenRegularFile(const fs::path& path, int flags) {
  // A bare "ROUTE.FD" has an empty parent, which stands for the current directory.
  fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  UniqueFd dir = WalkToDirectory(AT_FDCWD, parent, path.string());
  struct stat info {};
  bool there;
  FilePlace place = FinalPlace(dir.get(), path.filename().string(), path.string(), info, there);
  if (!there) {
    errno = ENOENT;
    return -1;
  }
  // Checked before the real open, so that a FIFO or device found here is not opened at all.
  if (!S_ISREG(info.st_mode)) throw RuntimeFailure(path.string() + " is not a regular file");
  int fd = ::openat(place.dir.get(), place.name.c_str(),
                    (flags & ~(O_CREAT | O_EXCL)) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  // The name may have come to stand for something else since FinalPlace looked, so the file
  // actually opened is checked again.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw RuntimeFailure(path.string() + " is not a regular file");
  }
  return fd;
}

std::unique_ptr<ReadFile> OpenFileToRead(const fs::path& path) {
  UniqueFd fd(OpenRegularFile(path, O_RDONLY));
  if (fd.get() < 0) FailWithErrno("cannot open", path.string());
  return ReadFileOf(std::move(fd), path.string());
}

void ReadDescriptorInPieces(int fd, std::string_view name, const ByteSink& take) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal that interrupts the read before any byte came is no failure; the read is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FailWithErrno("cannot read", std::string(name));
    if (n == 0) break;
    // The piece points into `buffer`, which the next read overwrites; `take` must copy what it
    // wants to keep.
    take(std::string_view(buffer, static_cast<size_t>(n)));
  }
}

namespace {

// A file the sysop names, opened to read: a regular file only, since a FIFO or a device
// under the name would keep a cron job waiting or reading for ever (O_NONBLOCK: the open
// of a FIFO does not wait either). Empty, `reason` set, when it cannot be; `opened` says
// whether the open itself went.
UniqueFd OpenNamedFile(const fs::path& path, std::string& reason, bool& opened) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  opened = fd.get() >= 0;
  struct stat info {};
  if (!opened) {
    reason = std::strerror(errno);
  } else if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    reason = "not a regular file";
    // Closes the file and leaves `fd` empty, while `opened` stays true: that is how
    // ReadNamedFileInPieces tells this case from a failed open.
    fd = UniqueFd();
  }
  return fd;
}

}  // namespace

bool TryReadNamedFile(const fs::path& path, const ByteSink& take, std::string& why) {
  bool opened;
  UniqueFd fd = OpenNamedFile(path, why, opened);
  if (fd.get() < 0) return false;
  // Pieces handed to `take` before a read fails are not taken back, so a false result can follow a
  // partial delivery.
  try {
    ReadDescriptorInPieces(fd.get(), path.string(), take);
  } catch (const RuntimeFailure& failure) {
    // "cannot read FILE: reason": the reason alone.
    std::string_view said(failure.what());
    // The last ": " is sought because the path may hold one too: "cannot read a: b: Input/output
    // error" gives "Input/output error".
    why = said.substr(said.rfind(": ") + 2);
    return false;
  }
  return true;
}

void ReadNamedFileInPieces(const fs::path& path, const ByteSink& take) {
  std::string reason;
  bool opened;
  UniqueFd fd = OpenNamedFile(path, reason, opened);
  if (!opened) throw RuntimeFailure("cannot open " + path.string() + ": " + reason);
  if (fd.get() < 0) throw RuntimeFailure(path.string() + " is not a regular file");
  ReadDescriptorInPieces(fd.get(), path.string(), take);
}

}  // namespace talwick
