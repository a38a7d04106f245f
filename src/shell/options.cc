#include "shell/options.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/runtime_failure.h"
#include "base/text.h"
#include "config/config_file.h"
#include "nodes/node_list.h"
#include "route/route_changes.h"

namespace talwick {
namespace {

std::string Line(std::string_view text) { return "talwick: " + std::string(text) + "\n"; }

OptionOutcome WrongCommandLine(std::string_view reason) {
  return {2, "", Line(reason) + UsageText()};
}

std::string ListText(const std::filesystem::path& dir, const LocaleText& locale) {
  std::string out;
  for (const NodeRecord& node : ReadNodeListFile(dir)) {
    out += locale.FromCp437(TrimmedAddress(node));
    out += '\t';
    out += locale.FromCp437(std::string{node.holdA, node.holdB, node.holdC, node.holdD});
    out += '\n';
  }
  return out;
}

// Under the directory's lock, as every change is: a session at work there is waited for.
void MakeRouteFileNow(const std::filesystem::path& dir) {
  std::vector<std::string> config = ReadConfiguration(dir);
  config.resize(3);
  MakeRouteFile(dir, config[0], config[1], {});
}

// The directory named by -C must be there: a missing one is a failure, not an empty list.
void CheckDirectory(const std::filesystem::path& dir) {
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) {
    throw RuntimeFailure(dir.string() + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode)) throw RuntimeFailure(dir.string() + ": " + std::strerror(ENOTDIR));
}

}  // namespace

OptionOutcome RunOption(const CommandLine& line, const LocaleText& locale, const Clock& clock) {
  (void)clock;
  const std::filesystem::path dir = line.dir.empty() ? "." : line.dir;
  OptionOutcome outcome;
  try {
    switch (line.command) {
      case Command::kHelp:
        outcome.out = UsageText();
        break;
      case Command::kVersion:
        outcome.out = VersionText();
        break;
      case Command::kList:
        CheckDirectory(dir);
        outcome.out = ListText(dir, locale);
        break;
      case Command::kMake:
        CheckDirectory(dir);
        MakeRouteFileNow(dir);
        break;
      case Command::kWrong:
        return WrongCommandLine(line.wrong);
      default:
        return WrongCommandLine("not an option");
    }
  } catch (const RuntimeFailure& failure) {
    return {1, "", Line(failure.what())};
  }
  return outcome;
}

}  // namespace talwick
