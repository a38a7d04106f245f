// Writing to the terminal from a signal handler.
#pragma once

#include <string_view>

namespace talwick {

// Best effort and async-signal-safe: used where nobody could be told of a failure. Waits
// while the terminal takes the bytes.
void WriteQuietly(int fd, std::string_view text);

// Writes what the terminal takes at once and gives up on the rest: a handler that ends
// the program must not wait on a terminal nobody reads (a frozen link). The descriptor's
// flags are as before afterwards. Async-signal-safe.
void WriteWithoutWaiting(int fd, std::string_view text);

}  // namespace talwick
