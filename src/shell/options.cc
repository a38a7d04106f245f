#include "shell/options.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "base/runtime_failure.h"
#include "config/config_file.h"
#include "nodes/node_changes.h"
#include "nodes/node_list.h"
#include "route/route_changes.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

std::string Line(std::string_view text) { return "talwick: " + std::string(text) + "\n"; }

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

// SystemAddress and BbsName, read before anything changes: a directory without its
// configuration is left as it is.
struct RouteHeader {
  std::string SystemAddress, BbsName;
};

RouteHeader ReadRouteHeader(const fs::path& dir) {
  std::vector<std::string> config = ReadConfiguration(dir);
  config.resize(2);
  return {config[0], config[1]};
}

// What the menu does after a drop or an edit: the dated backup, then the Make command
// with its answer Y. Each step takes the directory's lock for itself, as in the menu.
void BackUpAndMake(const fs::path& dir, const RouteHeader& header, const Clock& clock) {
  BackupRouteFile(dir, clock(), {});
  MakeRouteFile(dir, header.SystemAddress, header.BbsName, {});
}

// The address and flags of --add, --drop and --edit, in code page 437 as the list
// stores them.
struct NodeArguments {
  std::string address;
  HoldFlags flags{};
};

std::optional<NodeArguments> ConvertArguments(const CommandLine& line, const LocaleText& locale,
                                              std::string& wrong) {
  NodeArguments arguments;
  std::optional<std::string> address = locale.ToCp437(line.address);
  if (!address) {
    wrong = "ADDRESS has a character code page 437 lacks: " + line.address;
    return std::nullopt;
  }
  arguments.address = *address;
  if (line.command == Command::kDrop) return arguments;
  std::optional<std::string> flags = locale.ToCp437(line.flags);
  if (!flags || flags->size() != arguments.flags.size()) {
    wrong = "FLAGS must be four characters, one for each of schedules A to D: " + line.flags;
    return std::nullopt;
  }
  std::copy(flags->begin(), flags->end(), arguments.flags.begin());
  return arguments;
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
        std::optional<NodeArguments> node = ConvertArguments(line, locale, wrong);
        if (!node) return WrongCommandLine(wrong);
        CheckDirectory(dir);
        // What a killed run left behind goes first, as when a session starts.
        RemoveLeftoverTemporaryFiles(dir, {});
        return ChangeNode(line, *node, dir, clock);
      }
      case Command::kWrong:
        return WrongCommandLine(line.wrong);
      case Command::kFullScreen:
        return WrongCommandLine("no option");
    }
  } catch (const RuntimeFailure& failure) {
    return {1, "", Line(failure.what())};
  } catch (const std::bad_alloc&) {
    return {1, "", Line("out of memory")};
  }
  return outcome;
}

}  // namespace talwick
