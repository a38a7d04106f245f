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

OptionOutcome WrongCommandLine(std::string_view reason, const LocaleText& locale) {
  return {2, "", MessageLine(reason, locale) + std::string(kTryHelp)};
}

OptionOutcome Refused(std::string_view reason, const LocaleText& locale) {
  return {1, "", MessageLine(reason, locale)};
}

std::string ListText(const Disk& disk, const LocaleText& locale, Output output) {
  auto shown = [&](std::string_view cp437) {
    std::string text = locale.FromCp437(cp437);
    return output == Output::kTerminal ? locale.Shown(text) : text;
  };
  std::string out;
  for (const NodeRecord& node : ReadNodeList(disk)) {
    out += shown(TrimmedAddress(node));
    out += '\t';
    out += shown(std::string{node.holdA, node.holdB, node.holdC, node.holdD});
    out += '\n';
  }
  return out;
}

// What an option tells while it waits for another talwick: one line on standard error,
// at once, so that a script's log shows why it stands.
LockWaitNotice WaitLine(const Disk& disk, int seconds, const LocaleText& locale) {
  std::string text =
      MessageLine("waiting for another talwick to finish with " + disk.where().string() +
                      (seconds == 0 ? std::string(" (for as long as it takes)")
                                    : " (at most " + std::to_string(seconds) + " seconds)"),
                  locale);
  // Said once a run, however many of its steps wait.
  auto said = std::make_shared<bool>(false);
  return [text, said](bool waiting) {
    if (waiting && !*said) std::fwrite(text.data(), 1, text.size(), stderr);
    *said = *said || waiting;
  };
}

OptionOutcome Make(const Disk& disk, const LockWaitNotice& notice) {
  RemoveLeftoverTemporaryFiles(disk, notice);
  // Under the directory's lock, as every change is: a session at work there is waited for.
  Configuration configuration = LoadConfiguration(disk);
  MakeRouteFile(disk, configuration.SystemAddress, configuration.BbsName, notice);
  return {};
}

OptionOutcome ChangeNode(const CommandLine& line, const NodeArguments& node, const Disk& disk,
                         const LocaleText& locale, const Clock& clock,
                         const LockWaitNotice& notice) {
  // What a killed run left behind goes first, as when a session starts.
  RemoveLeftoverTemporaryFiles(disk, notice);
  // Read before anything changes: a directory without its configuration is left as it is.
  const Configuration configuration = LoadConfiguration(disk);
  const RouteHeading heading{configuration.SystemAddress, configuration.BbsName};
  const std::string address(WithoutBlanksAround(line.address));
  const std::string list = disk.Shown(disk.Find(kNodeFileName)) + ": ";
  switch (line.command) {
    case Command::kAdd:
      switch (AddNodeAndRoute(disk, heading, node.address, node.flags, clock(), notice)) {
        case StoreOutcome::kDuplicate:
          return Refused(list + address + " is in the list already", locale);
        case StoreOutcome::kListFull:
          return Refused(list + "the list is full (32,767 nodes)", locale);
        case StoreOutcome::kStored:
          break;
      }
      break;
    case Command::kDrop:
      if (DropNodeAndRoute(disk, heading, node.address, clock(), notice) == 0) {
        return Refused(list + "no node " + address + " in any letter case", locale);
      }
      break;
    default:  // Command::kEdit
      if (EditNodeAndRoute(disk, heading, node.address, node.flags, clock(), notice) ==
          RewriteOutcome::kNotFound) {
        return Refused(list + "no node " + address + " in this letter case", locale);
      }
      break;
  }
  return {};
}

// The options that work on the files, the directory opened once here and every file
// reached from it; RuntimeFailure when one fails.
OptionOutcome RunOnFiles(const CommandLine& line, const LocaleText& locale, const Clock& clock,
                         Output output) {
  // --add, --drop and --edit: the arguments are checked before the directory is opened.
  std::optional<NodeArguments> node;
  if (line.command == Command::kAdd || line.command == Command::kDrop ||
      line.command == Command::kEdit) {
    std::string wrong;
    std::optional<std::string_view> flags;
    if (line.command != Command::kDrop) flags = line.flags;
    AddressUse use = line.command == Command::kAdd ? AddressUse::kNew : AddressUse::kStored;
    node = ConvertNodeArguments(line.address, flags, use, locale, wrong);
    if (!node) return WrongCommandLine(wrong, locale);
  }
  std::optional<SystemDisk> opened;
  OpenProgramDirectory(opened, line);
  const SystemDisk& disk = *opened;
  if (line.command == Command::kList) return {0, ListText(disk, locale, output), ""};
  opened->SetLockWait(std::chrono::seconds(line.wait_seconds));
  LockWaitNotice notice = WaitLine(disk, line.wait_seconds, locale);
  switch (line.command) {
    case Command::kMake:
      return Make(disk, notice);
    case Command::kImport:
    case Command::kRecover:
    case Command::kCheck:
      return RunFileOption(line, disk, locale, clock, notice, output);
    default:  // --add, --drop, --edit
      return ChangeNode(line, *node, disk, locale, clock, notice);
  }
}

}  // namespace

std::string MessageLine(std::string_view text, const LocaleText& locale) {
  return "talwick: " + locale.Shown(text) + "\n";
}

// Reports no failure itself: when the path cannot be made absolute, it falls back to the text
// given, or to ".", and CheckDirectory then finds out whether that can be used. From /srv/bbs,
// "nodes" becomes /srv/bbs/nodes.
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

OptionOutcome RunOption(const CommandLine& line, const LocaleText& locale, const Clock& clock,
                        Output output) {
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
    return RunOnFiles(line, locale, clock, output);
  } catch (const RuntimeFailure& failure) {
    return {failed, "", MessageLine(failure.what(), locale)};
  } catch (const std::bad_alloc&) {
    return {failed, "", MessageLine("out of memory", locale)};
  }
}

}  // namespace talwick
