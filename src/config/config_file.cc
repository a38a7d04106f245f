#include "config/config_file.h"

#include <string>
#include <utility>
#include <vector>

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

}  // namespace

std::vector<std::string> ReadConfiguration(const std::filesystem::path& dir) {
  std::filesystem::path path = FindFile(dir, kConfigFileName);
  std::string bytes = ReadWholeFile(path);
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
