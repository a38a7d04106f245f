#include "shell/options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/files.h"
#include "base/runtime_failure.h"
#include "config/config_file.h"
#include "nodes/node_changes.h"
#include "nodes/node_list.h"
#include "route/node_and_route.h"
#include "route/route_changes.h"
#include "shell/file_options.h"
#include "shell/node_arguments.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

OptionOutcome WrongCommandLine(std::string_view reason, const LocaleText& locale) {
  return {2, "", MessageLine(reason, locale) + std::string(kTryHelp)};
}

OptionOutcome Refused(std::string_view reason, const LocaleText& locale) {
  return {1, "", MessageLine(reason, locale)};
}

std::string ListText(const fs::path& dir, const LocaleText& locale, Output output) {
  auto shown = [&](std::string_view cp437) {
    std::string text = locale.FromCp437(cp437);
    return output == Output::kTerminal ? locale.Shown(text) : text;
  };
  std::string out;
  for (const NodeRecord& node : ReadNodeListFile(dir)) {
    out += shown(TrimmedAddress(node));
    out += '\t';
    out += shown(std::string{node.holdA, node.holdB, node.holdC, node.holdD});
    out += '\n';
  }
  return out;
}

OptionOutcome Make(const fs::path& dir, const FileSystem& disk) {
  RemoveLeftoverTemporaryFiles(dir, {});
  // Under the directory's lock, as every change is: a session at work there is waited for.
  Configuration configuration = LoadConfiguration(dir);
  MakeRouteFile(dir, disk, configuration.SystemAddress, configuration.BbsName, {});
  return {};
}

OptionOutcome ChangeNode(const CommandLine& line, const NodeArguments& node, const fs::path& dir,
                         const FileSystem& disk, const LocaleText& locale, const Clock& clock) {
  // What a killed run left behind goes first, as when a session starts.
  RemoveLeftoverTemporaryFiles(dir, {});
  // Read before anything changes: a directory without its configuration is left as it is.
  const Configuration configuration = LoadConfiguration(dir);
  const RouteHeading heading{configuration.SystemAddress, configuration.BbsName};
  const std::string address(WithoutBlanksAround(line.address));
  const std::string list = FindFile(dir, kNodeFileName).string() + ": ";
  switch (line.command) {
    case Command::kAdd:
      switch (AddNodeAndRoute(dir, disk, heading, node.address, node.flags, clock(), {})) {
        case StoreOutcome::kDuplicate:
          return Refused(list + address + " is in the list already", locale);
        case StoreOutcome::kListFull:
          return Refused(list + "the list is full (32,767 nodes)", locale);
        case StoreOutcome::kStored:
          break;
      }
      break;
    case Command::kDrop:
      if (DropNodeAndRoute(dir, disk, heading, node.address, clock(), {}) == 0) {
        return Refused(list + "no node " + address + " in any letter case", locale);
      }
      break;
    default:  // Command::kEdit
      if (EditNodeAndRoute(dir, disk, heading, node.address, node.flags, clock(), {}) ==
          RewriteOutcome::kNotFound) {
        return Refused(list + "no node " + address + " in this letter case", locale);
      }
      break;
  }
  return {};
}

// --add, --drop and --edit: the arguments are checked before any file is looked at.
OptionOutcome NodeOption(const CommandLine& line, const fs::path& dir, const FileSystem& disk,
                         const LocaleText& locale, const Clock& clock) {
  std::string wrong;
  std::optional<std::string_view> flags;
  if (line.command != Command::kDrop) flags = line.flags;
  AddressUse use = line.command == Command::kAdd ? AddressUse::kNew : AddressUse::kStored;
  std::optional<NodeArguments> node = ConvertNodeArguments(line.address, flags, use, locale, wrong);
  if (!node) return WrongCommandLine(wrong, locale);
  CheckDirectory(dir);
  return ChangeNode(line, *node, dir, disk, locale, clock);
}

// The options that work on the files; RuntimeFailure when one fails.
OptionOutcome RunOnFiles(const CommandLine& line, const FileSystem& disk, const LocaleText& locale,
                         const Clock& clock, Output output) {
  const fs::path dir = WhereFilesAre(line.dir);
  switch (line.command) {
    case Command::kAdd:
    case Command::kDrop:
    case Command::kEdit:
      return NodeOption(line, dir, disk, locale, clock);
    default:
      break;
  }
  CheckDirectory(dir);
  switch (line.command) {
    case Command::kList:
      return {0, ListText(dir, locale, output), ""};
    case Command::kMake:
      return Make(dir, disk);
    default:  // --import, --recover, --check
      return RunFileOption(line, dir, disk, locale, clock, output);
  }
}

}  // namespace

std::string MessageLine(std::string_view text, const LocaleText& locale) {
  return "talwick: " + locale.Shown(text) + "\n";
}

fs::path WhereFilesAre(const std::string& dir) {
  std::error_code ec;
  fs::path where = dir.empty() ? fs::current_path(ec) : fs::absolute(dir, ec);
  if (ec) return dir.empty() ? fs::path(".") : fs::path(dir);
  return where;
}

void CheckDirectory(const fs::path& dir) {
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) {
    throw RuntimeFailure("cannot reach the directory " + dir.string() + ": " +
                         std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode)) throw RuntimeFailure(dir.string() + " is not a directory");
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    throw RuntimeFailure("cannot read the directory " + dir.string() + ": " + std::strerror(errno));
  }
  ::close(fd);
}

OptionOutcome RunOption(const CommandLine& line, const FileSystem& disk, const LocaleText& locale,
                        const Clock& clock, Output output) {
  switch (line.command) {
    case Command::kHelp:
      return {0, UsageText(), ""};
    case Command::kVersion:
      return {0, VersionText(), ""};
    case Command::kWrong:
      return WrongCommandLine(line.wrong, locale);
    case Command::kFullScreen:
      return WrongCommandLine("no option", locale);
    default:
      break;
  }
  // A failure is trouble to --check, which tells it from what it finds, as diff does.
  const int failed = line.command == Command::kCheck ? 2 : 1;
  try {
    return RunOnFiles(line, disk, locale, clock, output);
  } catch (const RuntimeFailure& failure) {
    return {failed, "", MessageLine(failure.what(), locale)};
  } catch (const std::bad_alloc&) {
    return {failed, "", MessageLine("out of memory", locale)};
  }
}

}  // namespace talwick
