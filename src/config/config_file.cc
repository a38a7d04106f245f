#include "config/config_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

std::optional<std::string> ReadConfigurationBytes(const Disk& disk, std::string_view name) {
  std::unique_ptr<ReadFile> file = disk.OpenForReading(name);
  if (!file) return std::nullopt;
  std::string bytes;
  LineEnds ends;
  char piece[65536];
  for (off_t at = 0; !ends.ThreeSeen();) {
    if (bytes.size() >= kConfigurationBound) {
      throw RuntimeFailure(disk.Shown(name) + ": its three lines are longer than 1 MiB");
    }
    size_t n = file->ReadAt(piece, std::min(sizeof piece, kConfigurationBound - bytes.size()), at);
    if (n == 0) break;
    at += static_cast<off_t>(n);
    bytes.append(piece, ends.Take(std::string_view(piece, n)));
  }
  return bytes;
}

std::vector<std::string> ReadConfiguration(const Disk& disk) {
  std::string name = disk.Find(kConfigFileName);
  std::optional<std::string> bytes = ReadConfigurationBytes(disk, name);
  if (!bytes) {
    errno = ENOENT;
    throw RuntimeFailure("cannot open " + disk.Shown(name) + ": " + std::strerror(errno));
  }
  // The first line is read before any end-of-file test: a file without one fails.
  if (bytes->empty()) throw RuntimeFailure("no line to read in " + disk.Shown(name));
  return ConfigurationValues(*bytes);
}

Configuration LoadConfiguration(const Disk& disk) {
  Configuration configuration;
  std::string* values[] = {&configuration.SystemAddress, &configuration.BbsName,
                           &configuration.SysopName};
  std::vector<std::string> read = ReadConfiguration(disk);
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

void WriteConfiguration(const Disk& disk, std::string_view address, std::string_view bbs,
                        std::string_view sysop, const LockWaitNotice& notice) {
  std::string text;
  for (std::string_view value : {address, bbs, sysop}) {
    text += WithoutTrailingBlanks(value);
    text += "\r\n";
  }
  DirLock lock = disk.Lock(notice);
  disk.Replace(disk.Find(kConfigFileName), text);
}

}  // namespace talwick
