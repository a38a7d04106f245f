/*
 * Carries out the options that work on whole files and turns each result into an OptionOutcome: an
 * exit status with the text for standard output and standard error. RunFileOption picks Import,
 * Recover or Check by the command; these leave the file work to the functions they call and only
 * choose the message and status. Nothing is printed here, and a RuntimeFailure passes through to
 * the caller.
 */
#include "shell/file_options.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "nodes/node_import.h"
#include "nodes/node_list.h"
#include "route/files_check.h"
#include "route/node_and_route.h"
#include "route/route_recover.h"
#include "shell/import_lines.h"
#include "shell/program_files.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

OptionOutcome Import(const CommandLine& line, const Disk& disk, const LocaleText& locale,
                     const Clock& clock, const LockWaitNotice& notice) {
  // Every line is checked before the directory is touched: all or nothing.
  ImportLines lines = ReadImportLines(line.file, locale);
  // Testing `wrong` alone is enough: `more_wrong` grows only once 100 lines are named. With 103
  // wrong lines, 100 are listed and "and 3 more" follows.
  if (!lines.wrong.empty()) {
    OptionOutcome refused{1, "", ""};
    // Each as a compiler names a line, FILE:LINE: first.
    for (const std::string& wrong : lines.wrong) refused.err += locale.Shown(wrong) + "\n";
    if (lines.more_wrong > 0) refused.err += "and " + std::to_string(lines.more_wrong) + " more\n";
    return refused;
  }
  RemoveLeftoverTemporaryFiles(disk, notice);
  const Configuration configuration = LoadConfiguration(disk);
  // The import gets the heading along with the nodes, so the configuration has to be loaded first.
  const RouteHeading heading{configuration.SystemAddress, configuration.BbsName};
  ImportResult result = ImportNodesAndRoute(disk, heading, lines.nodes, clock(), notice);
  if (result.outcome == ImportOutcome::kListFull) {
    return {1, "",
            MessageLine(disk.Shown(disk.Find(kNodeFileName)) +
                            ": the list would hold more than 32,767 nodes: nothing imported",
                        locale)};
  }
  return {};
}

OptionOutcome Recover(const CommandLine& line, const Disk& disk, const LocaleText& locale,
                      const LockWaitNotice& notice) {
  RemoveLeftoverTemporaryFiles(disk, notice);
  Recovery recovery = RecoverNodeList(disk, line.file, notice);
  switch (recovery.outcome) {
    case RecoverOutcome::kNodeListExists:
      return {1, "",
              MessageLine(disk.Shown(disk.Find(kNodeFileName)) +
                              ": is there already; move it away first, then recover",
                          locale)};
    case RecoverOutcome::kNotRouteFile:
      return {1, "",
              MessageLine(line.file + ":" + std::to_string(recovery.line) +
                              ": not a route file talwick wrote: this line does not fit",
                          locale)};
    case RecoverOutcome::kRecovered:
      break;
  }
  return {};
}

OptionOutcome Check(const CommandLine& line, const Disk& disk, const LocaleText& locale,
                    const LockWaitNotice& notice, Output output) {
  std::optional<fs::path> nodelist;
  // An empty name means none was given, which CheckFiles is told by an unset optional, not by an
  // empty path.
  if (!line.nodelist.empty()) nodelist = line.nodelist;
  OptionOutcome outcome;
  for (const Finding& finding : CheckFiles(disk, nodelist, notice)) {
    std::string text = locale.FromCp437(finding.text);
    if (!finding.file.empty()) text = finding.file + ": " + text;
    if (finding.trouble) {
      outcome.err += MessageLine(text, locale);
      // Trouble outranks a finding in either order: finding then trouble goes from 1 to 2, trouble
      // then finding stays at max(2, 1) = 2.
      outcome.status = 2;
      continue;
    }
    // Only a terminal gets the visible form; a pipe gets the text unaltered. The tab and word are
    // added afterwards, so Shown never sees that separator.
    outcome.out += output == Output::kTerminal ? locale.Shown(text) : text;
    if (!finding.word.empty()) outcome.out += "\t" + finding.word;
    outcome.out += "\n";
    outcome.status = std::max(outcome.status, 1);
  }
  return outcome;
}

}  // namespace

OptionOutcome RunFileOption(const CommandLine& line, const Disk& disk, const LocaleText& locale,
                            const Clock& clock, const LockWaitNotice& notice, Output output) {
  switch (line.command) {
    case Command::kImport:
      return Import(line, disk, locale, clock, notice);
    case Command::kRecover:
      return Recover(line, disk, locale, notice);
    // Any command but the two above lands here, so callers must pass only the three file options.
    default:  // Command::kCheck
      return Check(line, disk, locale, notice, output);
  }
}

}  // namespace talwick
