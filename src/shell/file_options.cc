#include "shell/file_options.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "config/config_file.h"
#include "nodes/node_import.h"
#include "route/files_check.h"
#include "route/node_and_route.h"
#include "route/route_recover.h"
#include "shell/import_lines.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

OptionOutcome Import(const CommandLine& line, const fs::path& dir, const FileSystem& disk,
                     const LocaleText& locale, const Clock& clock) {
  // Every line is checked before the directory is touched: all or nothing.
  ImportLines lines = ReadImportLines(line.file, locale);
  if (!lines.wrong.empty()) {
    OptionOutcome refused{1, "", ""};
    // Each as a compiler names a line, FILE:LINE: first.
    for (const std::string& wrong : lines.wrong) refused.err += locale.Shown(wrong) + "\n";
    if (lines.more_wrong > 0) refused.err += "and " + std::to_string(lines.more_wrong) + " more\n";
    return refused;
  }
  RemoveLeftoverTemporaryFiles(dir, {});
  const Configuration configuration = LoadConfiguration(dir);
  const RouteHeading heading{configuration.SystemAddress, configuration.BbsName};
  ImportResult result = ImportNodesAndRoute(dir, disk, heading, lines.nodes, clock(), {});
  if (result.outcome == ImportOutcome::kListFull) {
    return {1, "",
            MessageLine(FindFile(dir, kNodeFileName).string() +
                            ": the list would hold more than 32,767 nodes: nothing imported",
                        locale)};
  }
  return {};
}

OptionOutcome Recover(const CommandLine& line, const fs::path& dir, const FileSystem& disk,
                      const LocaleText& locale) {
  RemoveLeftoverTemporaryFiles(dir, {});
  Recovery recovery = RecoverNodeList(dir, disk, line.file, {});
  switch (recovery.outcome) {
    case RecoverOutcome::kNodeListExists:
      return {1, "",
              MessageLine(FindFile(dir, kNodeFileName).string() +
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

OptionOutcome Check(const CommandLine& line, const fs::path& dir, const LocaleText& locale,
                    Output output) {
  std::optional<fs::path> nodelist;
  if (!line.nodelist.empty()) nodelist = line.nodelist;
  OptionOutcome outcome;
  for (const Finding& finding : CheckFiles(dir, nodelist, {})) {
    std::string text = locale.FromCp437(finding.text);
    if (!finding.file.empty()) text = finding.file + ": " + text;
    if (finding.trouble) {
      outcome.err += MessageLine(text, locale);
      outcome.status = 2;
      continue;
    }
    outcome.out += output == Output::kTerminal ? locale.Shown(text) : text;
    if (!finding.word.empty()) outcome.out += "\t" + finding.word;
    outcome.out += "\n";
    outcome.status = std::max(outcome.status, 1);
  }
  return outcome;
}

}  // namespace

OptionOutcome RunFileOption(const CommandLine& line, const fs::path& dir, const FileSystem& disk,
                            const LocaleText& locale, const Clock& clock, Output output) {
  switch (line.command) {
    case Command::kImport:
      return Import(line, dir, disk, locale, clock);
    case Command::kRecover:
      return Recover(line, dir, disk, locale);
    default:  // Command::kCheck
      return Check(line, dir, locale, output);
  }
}

}  // namespace talwick
