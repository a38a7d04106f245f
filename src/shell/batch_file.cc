/*
 * Writes or removes the viewer's batch file, holding the directory's lock from before the name is
 * looked up, so that the lookup and the change it leads to are not separated by another holder of
 * the lock.
 */
#include "shell/batch_file.h"

#include <string_view>

#include "base/files.h"

namespace talwick {
namespace {

constexpr std::string_view kBatchText = "@ECHO OFF\r\nCLS\r\nVIEWIT.EXE #$*\r\nCLS\r\n";

}  // namespace

void WriteBatchFile(const std::filesystem::path& dir, const FileSystem& disk,
                    const LockWaitNotice& notice) {
  DirLock lock = LockDirectory(dir, notice);
  ReplaceFile(FindFile(dir, kBatchFileName), disk, kBatchText);
}

void RemoveBatchFile(const std::filesystem::path& dir, const FileSystem& disk,
                     const LockWaitNotice& notice) {
  DirLock lock = LockDirectory(dir, notice);
  std::filesystem::path batch = FindFile(dir, kBatchFileName);
  if (!NameExists(batch)) AppendToFile(batch, disk, "");
  RemoveFile(batch);
}

}  // namespace talwick
