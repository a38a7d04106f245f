#include "console/signal_safe_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace talwick {

void WriteQuietly(int fd, std::string_view text) {
  const char* bytes = text.data();
  size_t size = text.size();
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

void WriteWithoutWaiting(int fd, std::string_view text) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return;
  // The open file is shared with the shell that started the program: its blocking mode
  // is given back as found.
  bool set_nonblocking = !(flags & O_NONBLOCK);
  if (set_nonblocking && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return;
  WriteQuietly(fd, text);  // stops at the first write the terminal refuses
  if (set_nonblocking) ::fcntl(fd, F_SETFL, flags);
}

}  // namespace talwick
