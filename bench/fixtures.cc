/*
 * Builds repeatable node lists and their file bytes for the benchmarks, and writes set-up files,
 * ending the process with status 2 when one cannot be written.
 */
#include "fixtures.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace talwick::bench {

std::vector<NodeRecord> MakeNodes(int count) {
  static constexpr char kFlags[] = {'y', 'Y', 'n', 'N', 'x'};
  std::vector<NodeRecord> nodes(count);
  // i is the node number, so no two addresses are equal. Zone and net cycle with it: i = 56 gives
  // "1:156/00056". Addresses stay at eleven characters while i has at most five digits.
  for (int i = 0; i < count; ++i) {
    char address[32];
    std::snprintf(address, sizeof address, "%d:%03d/%05d", 1 + i % 4, 100 + i % 900, i);
    SetAddress(nodes[i], address);
    nodes[i].holdA = kFlags[i % 5];
    nodes[i].holdB = kFlags[(i / 5) % 5];
    nodes[i].holdC = kFlags[(i * 3 + 1) % 5];
    nodes[i].holdD = kFlags[(i * 7 + 2) % 5];
  }
  return nodes;
}

std::string NodeFileBytes(const std::vector<NodeRecord>& nodes) {
  std::string bytes;
  bytes.reserve(nodes.size() * kNodeRecordSize);
  for (const NodeRecord& node : nodes) bytes += RecordBytes(node);
  return bytes;
}

void WriteFileOrDie(const std::filesystem::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::close(fd) != 0) {
    std::perror(("talwick_bench: " + path.string()).c_str());
    std::exit(2);
  }
}

}  // namespace talwick::bench
