/*
 * Runs one command-line option from start to exit status without a terminal. RunOption first
 * answers the commands that touch no files, then resolves the directory and hands over to the
 * list, the route file, the file options or ChangeNode. Node arguments are converted before the
 * directory is checked, and ChangeNode relies on that conversion. A refusal comes back as an
 * ordinary outcome, while a failing file travels as a RuntimeFailure that RunOption turns into
 * status 1.
 */
#include "shell/options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

OptionOutcome WrongCommandLine(std::string_view reason) {
  return {2, "", MessageLine(reason) + std::string(kTryHelp)};
}

OptionOutcome Refused(std::string_view reason) { return {1, "", MessageLine(reason)}; }

// One line for each node, such as "1:2/3", a tab and "NNNN", turned from code page 437 into the
// locale's characters. The text is built whole first, so a list that fails to read prints nothing
// of itself.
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

OptionOutcome ChangeNode(const CommandLine& line, const NodeArguments& node, const fs::path& dir,
                         const FileSystem& disk, const Clock& clock) {
  // Read before anything changes: a directory without its configuration is left as it is.
  const Configuration configuration = LoadConfiguration(dir);
  const RouteHeading heading{configuration.SystemAddress, configuration.BbsName};
  // For messages only: this keeps the characters as the user typed them, while node.address holds
  // the code page 437 bytes that go to the list.
  const std::string address(WithoutBlanksAround(line.address));
  const std::string list = FindFile(dir, kNodeFileName).string() + ": ";
  switch (line.command) {
    case Command::kAdd:
      switch (AddNodeAndRoute(dir, disk, heading, node.address, node.flags, clock(), {})) {
        case StoreOutcome::kDuplicate:
          return Refused(list + address + " is in the list already");
        case StoreOutcome::kListFull:
          return Refused(list + "the list is full (32,767 nodes)");
        case StoreOutcome::kStored:
          break;
      }
      break;
    case Command::kDrop:
      if (DropNodeAndRoute(dir, disk, heading, node.address, clock(), {}) == 0) {
        return Refused(list + "no node " + address + " in any letter case");
      }
      break;
    // Only add, drop and edit may reach this function; another command sent here would run as an
    // edit.
    default:  // Command::kEdit
      if (EditNodeAndRoute(dir, disk, heading, node.address, node.flags, clock(), {}) ==
          RewriteOutcome::kNotFound) {
        return Refused(list + "no node " + address + " in this letter case");
      }
      break;
  }
  return {};
}

}  // namespace

std::string MessageLine(std::string_view text) { return "talwick: " + std::string(text) + "\n"; }

// Reports no failure itself: when the path cannot be made absolute, it falls back to the text
// given, or to ".", and CheckDirectory then finds out whether that can be used. From /srv/bbs,
// "nodes" becomes /srv/bbs/nodes.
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
  // stat succeeds even on a directory its caller may not read, so only opening it shows that.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    throw RuntimeFailure("cannot read the directory " + dir.string() + ": " + std::strerror(errno));
  }
  ::close(fd);
}

OptionOutcome RunOption(const CommandLine& line, const FileSystem& disk, const LocaleText& locale,
                        const Clock& clock) {
  OptionOutcome outcome;
  try {
    // These commands return before any directory is looked at, so help still works where the
    // current directory is gone.
    switch (line.command) {
      case Command::kHelp:
        outcome.out = UsageText();
        return outcome;
      case Command::kVersion:
        outcome.out = VersionText();
        return outcome;
      case Command::kWrong:
        return WrongCommandLine(line.wrong);
      case Command::kFullScreen:
        return WrongCommandLine("no option");
      default:
        break;
    }
    const fs::path dir = WhereFilesAre(line.dir);
    switch (line.command) {
      case Command::kList:
        CheckDirectory(dir);
        outcome.out = ListText(dir, locale);
        break;
      case Command::kMake: {
        CheckDirectory(dir);
        RemoveLeftoverTemporaryFiles(dir, {});
        // Under the directory's lock, as every change is: a session at work there is waited for.
        Configuration configuration = LoadConfiguration(dir);
        MakeRouteFile(dir, disk, configuration.SystemAddress, configuration.BbsName, {});
        break;
      }
      case Command::kImport:
      case Command::kRecover:
      case Command::kCheck:
        CheckDirectory(dir);
        return RunFileOption(line, dir, disk, locale, clock);
      default: {  // --add, --drop, --edit
        std::string wrong;
        std::optional<std::string_view> flags;
        // Left unset for a drop, so that ConvertNodeArguments skips the check for four flags.
        if (line.command != Command::kDrop) flags = line.flags;
        std::optional<NodeArguments> node =
            ConvertNodeArguments(line.address, flags, locale, wrong);
        // Comes before CheckDirectory, so a bad address gives status 2 even when the directory is
        // missing too.
        if (!node) return WrongCommandLine(wrong);
        CheckDirectory(dir);
        // What a killed run left behind goes first, as when a session starts.
        RemoveLeftoverTemporaryFiles(dir, {});
        return ChangeNode(line, *node, dir, disk, clock);
      }
    }
  } catch (const RuntimeFailure& failure) {
    return {1, "", MessageLine(failure.what())};
  } catch (const std::bad_alloc&) {
    return {1, "", MessageLine("out of memory")};
  }
  // Only a list or a make gets here, with status 0; a make prints nothing.
  return outcome;
}

}  // namespace talwick
