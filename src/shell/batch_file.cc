#include "shell/batch_file.h"

#include <string_view>

#include "base/files.h"

namespace talwick {
namespace {

constexpr std::string_view kBatchText = "@ECHO OFF\r\nCLS\r\nVIEWIT.EXE #$*\r\nCLS\r\n";

}  // namespace

void WriteBatchFile(const std::filesystem::path& dir, const LockWaitNotice& notice) {
  DirLock lock = LockDirectory(dir, notice);
  ReplaceFile(FindFile(dir, kBatchFileName), kBatchText);
}

void RemoveBatchFile(const std::filesystem::path& dir, const LockWaitNotice& notice) {
  DirLock lock = LockDirectory(dir, notice);
  std::filesystem::path batch = FindFile(dir, kBatchFileName);
  std::error_code ec;
  if (std::filesystem::symlink_status(batch, ec).type() == std::filesystem::file_type::not_found) {
    AppendToFile(batch, "");
  }
  RemoveFile(batch);
}

}  // namespace talwick
