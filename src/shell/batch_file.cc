/*
 * Writes and removes the viewer's batch file through Disk; each function takes the directory lock
 * before looking up the name, so the lookup and the change happen under the same lock.
 */
#include "shell/batch_file.h"

#include <string>
#include <string_view>

namespace talwick {
namespace {

constexpr std::string_view kBatchText = "@ECHO OFF\r\nCLS\r\nVIEWIT.EXE #$*\r\nCLS\r\n";

}  // namespace

void WriteBatchFile(const Disk& disk, const LockWaitNotice& notice) {
  DirLock lock = disk.Lock(notice);
  disk.Replace(disk.Find(kBatchFileName), kBatchText);
}

void RemoveBatchFile(const Disk& disk, const LockWaitNotice& notice) {
  DirLock lock = disk.Lock(notice);
  std::string batch = disk.Find(kBatchFileName);
  if (!disk.Exists(batch)) disk.Append(batch, "");
  disk.Remove(batch);
}

}  // namespace talwick
