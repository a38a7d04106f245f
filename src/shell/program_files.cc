/*
 * Supplies the disk's leftover clean-up with a test, by name alone, for the files the program
 * replaces.
 */
#include "shell/program_files.h"

#include "base/text.h"
#include "config/config_file.h"
#include "nodes/node_list.h"
#include "route/route_changes.h"
#include "route/route_text.h"
#include "shell/batch_file.h"

namespace talwick {

bool IsReplacedFileName(std::string_view name) {
  for (std::string_view fixed : {kConfigFileName, kNodeFileName, kRouteFileName, kBatchFileName}) {
    // Case is ignored, so runit.bat counts as RUNIT.BAT.
    if (SameIgnoringCase(name, fixed)) return true;
  }
  // Backup names vary with the date, so no fixed list could hold them.
  return IsBackupName(name);
}

void RemoveLeftoverTemporaryFiles(const Disk& disk, const LockWaitNotice& notice) {
  disk.RemoveLeftovers(IsReplacedFileName, notice);
}

}  // namespace talwick
