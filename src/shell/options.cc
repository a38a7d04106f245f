#include "shell/options.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/runtime_failure.h"
#include "config/config_file.h"
#include "nodes/node_changes.h"
#include "nodes/node_list.h"
#include "route/route_changes.h"
#include "shell/file_options.h"
#include "shell/node_arguments.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

std::string Line(std::string_view text) { return MessageLine(text); }

OptionOutcome WrongCommandLine(std::string_view reason) {
  return {2, "", Line(reason) + UsageText()};
}

OptionOutcome Refused(std::string_view reason) { return {1, "", Line(reason)}; }

std::string ListText(const fs::path& dir, const LocaleText& locale) {
  std::string out;
  for (const NodeRecord& node : ReadNodeListFile(dir)) {
    out += locale.FromCp437(TrimmedAddress(node));
    out += '\t';
    out += locale.FromCp437(std::string{node.holdA, node.holdB, node.holdC, node.holdD});
    out += '\n';
  }
  return out;
}

// The directory named by -C must be there: a missing one is a failure, not an empty list.
void CheckDirectory(const fs::path& dir) {
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) {
    throw RuntimeFailure(dir.string() + ": " + std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode)) throw RuntimeFailure(dir.string() + ": " + std::strerror(ENOTDIR));
}

// What the menu does after a drop or an edit: the dated backup, then the Make command
// with its answer Y. Each step takes the directory's lock for itself, as in the menu.
void BackUpAndMake(const fs::path& dir, const RouteHeader& header, const Clock& clock) {
  BackupRouteFile(dir, clock(), {});
  MakeRouteFile(dir, header.SystemAddress, header.BbsName, {});
}

OptionOutcome ChangeNode(const CommandLine& line, const NodeArguments& node, const fs::path& dir,
                         const Clock& clock) {
  RouteHeader header = ReadRouteHeader(dir);
  const std::string& address = line.address;  // as the sysop wrote it
  switch (line.command) {
    case Command::kAdd:
      switch (StoreNode(dir, node.address, node.flags, {})) {
        case StoreOutcome::kDuplicate:
          return Refused("NODE.DAT: " + address + " is in the list already");
        case StoreOutcome::kListFull:
          return Refused("NODE.DAT: the list is full (32,767 nodes)");
        case StoreOutcome::kStored:
          break;
      }
      RefreshRouteFile(dir, header.SystemAddress, header.BbsName, clock(), {});
      break;
    case Command::kDrop:
      if (RemoveNode(dir, node.address, {}) == 0) {
        return Refused("NODE.DAT: no node " + address + " in any letter case");
      }
      BackUpAndMake(dir, header, clock);
      break;
    default:  // Command::kEdit
      if (RewriteNodeFlags(dir, node.address, node.flags, {}) == RewriteOutcome::kNotFound) {
        return Refused("NODE.DAT: no node " + address + " in this letter case");
      }
      BackUpAndMake(dir, header, clock);
      break;
  }
  return {};
}

}  // namespace

std::string MessageLine(std::string_view text) { return "talwick: " + std::string(text) + "\n"; }

RouteHeader ReadRouteHeader(const fs::path& dir) {
  std::vector<std::string> config = ReadConfiguration(dir);
  config.resize(2);
  return {config[0], config[1]};
}

OptionOutcome RunOption(const CommandLine& line, const LocaleText& locale, const Clock& clock) {
  const fs::path dir = line.dir.empty() ? "." : line.dir;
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
      case Command::kMake: {
        CheckDirectory(dir);
        RemoveLeftoverTemporaryFiles(dir, {});
        // Under the directory's lock, as every change is: a session at work there is waited for.
        RouteHeader header = ReadRouteHeader(dir);
        MakeRouteFile(dir, header.SystemAddress, header.BbsName, {});
        break;
      }
      case Command::kAdd:
      case Command::kDrop:
      case Command::kEdit: {
        std::string wrong;
        std::optional<std::string_view> flags;
        if (line.command != Command::kDrop) flags = line.flags;
        std::optional<NodeArguments> node =
            ConvertNodeArguments(line.address, flags, locale, wrong);
        if (!node) return WrongCommandLine(wrong);
        CheckDirectory(dir);
        // What a killed run left behind goes first, as when a session starts.
        RemoveLeftoverTemporaryFiles(dir, {});
        return ChangeNode(line, *node, dir, clock);
      }
      case Command::kImport:
      case Command::kRecover:
      case Command::kCheck:
        CheckDirectory(dir);
        return RunFileOption(line, dir, locale, clock);
      case Command::kWrong:
        return WrongCommandLine(line.wrong);
      case Command::kFullScreen:
        return WrongCommandLine("no option");
    }
  } catch (const RuntimeFailure& failure) {
    return {1, "", Line(failure.what())};
  }
  return outcome;
}

}  // namespace talwick
