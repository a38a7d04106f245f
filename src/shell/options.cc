#include "shell/options.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/runtime_failure.h"
#include "base/system_disk.h"
#include "config/config_file.h"
#include "nodes/node_changes.h"
#include "nodes/node_list.h"
#include "route/node_and_route.h"
#include "route/route_changes.h"
#include "shell/file_options.h"
#include "shell/node_arguments.h"
#include "shell/program_files.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

OptionOutcome WrongCommandLine(std::string_view reason) {
  return {2, "", MessageLine(reason) + std::string(kTryHelp)};
}

OptionOutcome Refused(std::string_view reason) { return {1, "", MessageLine(reason)}; }

std::string ListText(const Disk& disk, const LocaleText& locale) {
  std::string out;
  for (const NodeRecord& node : ReadNodeList(disk)) {
    out += locale.FromCp437(TrimmedAddress(node));
    out += '\t';
    out += locale.FromCp437(std::string{node.holdA, node.holdB, node.holdC, node.holdD});
    out += '\n';
  }
  return out;
}

OptionOutcome ChangeNode(const CommandLine& line, const NodeArguments& node, const Disk& disk,
                         const Clock& clock, const LockWaitNotice& notice) {
  // Read before anything changes: a directory without its configuration is left as it is.
  const Configuration configuration = LoadConfiguration(disk);
  const RouteHeading heading{configuration.SystemAddress, configuration.BbsName};
  const std::string address(WithoutBlanksAround(line.address));
  const std::string list = disk.Shown(disk.Find(kNodeFileName)) + ": ";
  switch (line.command) {
    case Command::kAdd:
      switch (AddNodeAndRoute(disk, heading, node.address, node.flags, clock(), notice)) {
        case StoreOutcome::kDuplicate:
          return Refused(list + address + " is in the list already");
        case StoreOutcome::kListFull:
          return Refused(list + "the list is full (32,767 nodes)");
        case StoreOutcome::kStored:
          break;
      }
      break;
    case Command::kDrop:
      if (DropNodeAndRoute(disk, heading, node.address, clock(), notice) == 0) {
        return Refused(list + "no node " + address + " in any letter case");
      }
      break;
    default:  // Command::kEdit
      if (EditNodeAndRoute(disk, heading, node.address, node.flags, clock(), notice) ==
          RewriteOutcome::kNotFound) {
        return Refused(list + "no node " + address + " in this letter case");
      }
      break;
  }
  return {};
}

// What an option tells while it waits for another talwick: one line on standard error,
// at once, so that a script's log shows why it stands.
LockWaitNotice WaitLine(const Disk& disk, int seconds) {
  std::string text =
      MessageLine("waiting for another talwick to finish with " + disk.where().string() +
                  (seconds == 0 ? std::string(" (for as long as it takes)")
                                : " (at most " + std::to_string(seconds) + " seconds)"));
  // Said once a run, however many of its steps wait.
  auto said = std::make_shared<bool>(false);
  return [text, said](bool waiting) {
    if (waiting && !*said) std::fwrite(text.data(), 1, text.size(), stderr);
    *said = *said || waiting;
  };
}

}  // namespace

std::string MessageLine(std::string_view text) { return "talwick: " + std::string(text) + "\n"; }

fs::path WhereFilesAre(const std::string& dir) {
  std::error_code ec;
  fs::path where = dir.empty() ? fs::current_path(ec) : fs::absolute(dir, ec);
  if (ec) return dir.empty() ? fs::path(".") : fs::path(dir);
  return where;
}

void OpenProgramDirectory(std::optional<SystemDisk>& disk, const CommandLine& line) {
  disk.emplace(line.dir.empty() ? fs::path(".") : fs::path(line.dir), WhereFilesAre(line.dir));
  // New files stay the node list's owner's, whoever runs the program.
  disk->TakeOwnerFrom(std::string(kNodeFileName));
}

OptionOutcome RunOption(const CommandLine& line, const LocaleText& locale, const Clock& clock) {
  OptionOutcome outcome;
  try {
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
    // The directory is opened once, here; every file is reached from it.
    std::optional<SystemDisk> opened;
    if (line.command != Command::kAdd && line.command != Command::kDrop &&
        line.command != Command::kEdit) {
      OpenProgramDirectory(opened, line);
    }
    switch (line.command) {
      case Command::kList:
        outcome.out = ListText(*opened, locale);
        break;
      case Command::kMake: {
        const SystemDisk& disk = *opened;
        opened->SetLockWait(std::chrono::seconds(line.wait_seconds));
        LockWaitNotice notice = WaitLine(disk, line.wait_seconds);
        RemoveLeftoverTemporaryFiles(disk, notice);
        // Under the directory's lock, as every change is: a session at work there is waited for.
        Configuration configuration = LoadConfiguration(disk);
        MakeRouteFile(disk, configuration.SystemAddress, configuration.BbsName, notice);
        break;
      }
      case Command::kImport:
      case Command::kRecover:
      case Command::kCheck:
        opened->SetLockWait(std::chrono::seconds(line.wait_seconds));
        return RunFileOption(line, *opened, locale, clock, WaitLine(*opened, line.wait_seconds));
      default: {  // --add, --drop, --edit
        std::string wrong;
        std::optional<std::string_view> flags;
        if (line.command != Command::kDrop) flags = line.flags;
        std::optional<NodeArguments> node =
            ConvertNodeArguments(line.address, flags, locale, wrong);
        if (!node) return WrongCommandLine(wrong);
        OpenProgramDirectory(opened, line);
        opened->SetLockWait(std::chrono::seconds(line.wait_seconds));
        LockWaitNotice notice = WaitLine(*opened, line.wait_seconds);
        // What a killed run left behind goes first, as when a session starts.
        RemoveLeftoverTemporaryFiles(*opened, notice);
        return ChangeNode(line, *node, *opened, clock, notice);
      }
    }
  } catch (const RuntimeFailure& failure) {
    return {1, "", MessageLine(failure.what())};
  } catch (const std::bad_alloc&) {
    return {1, "", MessageLine("out of memory")};
  }
  return outcome;
}

}  // namespace talwick
