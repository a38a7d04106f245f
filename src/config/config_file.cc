#include "config/config_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/file_place.h"
#include "base/files.h"
#include "base/runtime_failure.h"
#include "base/text.h"

namespace talwick {
namespace {

// The file's lines without their line ends. CR LF, a lone LF and a lone CR each end a
// line, so files from any system read alike; a last line without a line end counts.
std::vector<std::string_view> SplitLines(std::string_view bytes, size_t wanted) {
  std::vector<std::string_view> lines;
  while (!bytes.empty() && lines.size() < wanted) {
    size_t end = bytes.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      lines.push_back(bytes);
      break;
    }
    lines.push_back(bytes.substr(0, end));
    size_t next = end + 1;
    if (bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
    bytes.remove_prefix(next);
  }
  return lines;
}

// How much of TALWICK.CFG is read at most: three lines of address and names are far
// shorter (a first line of 100,000 characters still loads), and a file of any size
// takes no more memory than this.
constexpr size_t kConfigurationBound = 1 << 20;

// Counts the line ends of bytes that come piece by piece; a CR LF is one end, also when
// a piece ends between the two.
class LineEnds {
 public:
  // The bytes of `piece` up to the end of the third line; all of them when it has not
  // ended yet.
  size_t Take(std::string_view piece) {
    for (size_t at = 0; at < piece.size(); ++at) {
      char c = piece[at];
      bool second_half = c == '\n' && after_cr_;
      after_cr_ = c == '\r';
      if ((c == '\r' || c == '\n') && !second_half && ++ends_ == 3) return at + 1;
    }
    return piece.size();
  }
  bool ThreeSeen() const { return ends_ >= 3; }

 private:
  int ends_ = 0;
  bool after_cr_ = false;
};

}  // namespace

std::string ReadConfigurationBytes(const std::filesystem::path& path) {
  UniqueFd fd(OpenRegularFile(path, O_RDONLY));
  if (fd.get() < 0) {
    throw RuntimeFailure("cannot open " + path.string() + ": " + std::strerror(errno));
  }
  std::string bytes;
  LineEnds ends;
  char piece[65536];
  while (!ends.ThreeSeen()) {
    if (bytes.size() >= kConfigurationBound) {
      throw RuntimeFailure(path.string() + ": its three lines are longer than 1 MiB");
    }
    ssize_t n = ::read(fd.get(), piece, std::min(sizeof piece, kConfigurationBound - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw RuntimeFailure("cannot read " + path.string() + ": " + std::strerror(errno));
    if (n == 0) break;
    bytes.append(piece, ends.Take(std::string_view(piece, static_cast<size_t>(n))));
  }
  return bytes;
}

std::vector<std::string> ReadConfiguration(const std::filesystem::path& dir) {
  std::filesystem::path path = FindFile(dir, kConfigFileName);
  std::string bytes = ReadConfigurationBytes(path);
  // The first line is read before any end-of-file test: a file without one fails.
  if (bytes.empty()) throw RuntimeFailure("no line to read in " + path.string());
  return ConfigurationValues(bytes);
}

Configuration LoadConfiguration(const std::filesystem::path& dir) {
  Configuration configuration;
  std::string* values[] = {&configuration.SystemAddress, &configuration.BbsName,
                           &configuration.SysopName};
  std::vector<std::string> read = ReadConfiguration(dir);
  // Values whose lines are missing stay empty.
  for (size_t i = 0; i < read.size(); ++i) *values[i] = std::move(read[i]);
  return configuration;
}

std::vector<std::string> ConfigurationValues(std::string_view bytes) {
  std::vector<std::string> values;
  for (std::string_view line : SplitLines(bytes, 3)) {
    values.emplace_back(WithoutTrailingBlanks(line));
  }
  return values;
}

void WriteConfiguration(const std::filesystem::path& dir, std::string_view address,
                        std::string_view bbs, std::string_view sysop,
                        const LockWaitNotice& notice) {
  std::string text;
  for (std::string_view value : {address, bbs, sysop}) {
    text += WithoutTrailingBlanks(value);
    text += "\r\n";
  }
  DirLock lock = LockDirectory(dir, notice);
  ReplaceFile(FindFile(dir, kConfigFileName), text);
}

}  // namespace talwick
