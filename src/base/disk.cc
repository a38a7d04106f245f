/*
 * Builds the whole-file operations of Disk on its virtual primitives, so every kind of disk shares
 * them. Replacing goes through a FileChange of one file, reading through a size check and then one
 * piecewise loop, and cleaning up runs under the directory lock and picks files by the shape of
 * their names.
 */
#include "base/disk.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "base/file_change.h"
#include "base/runtime_failure.h"

namespace talwick {
namespace {

// The letters a temporary or kept name ends in, after a dot.
constexpr size_t kRandomLetters = 6;

}  // namespace

void Disk::Replace(std::string_view name, const ByteProducer& produce) const {
  FileChange change(*this);
  change.Write(name, produce);
  change.Commit();
}

void Disk::Replace(std::string_view name, std::string_view bytes) const {
  // Only the view is captured, so the bytes must stay alive until this call returns.
  Replace(name, [bytes](const ByteSink& write) { write(bytes); });
}

// An empty file returns true without a call to `take`; only a missing one returns false.
bool Disk::ReadInPieces(std::string_view name, const ByteSink& take, off_t bound) const {
  std::unique_ptr<ReadFile> file = OpenForReading(name);
  if (!file) return false;
  CheckSize(*file, bound, Shown(name));
  ReadPieces(*file, take);
  return true;
}

std::string Disk::ReadWhole(std::string_view name, off_t bound) const {
  std::string bytes;
  ReadInPieces(
      name, [&](std::string_view piece) { bytes.append(piece); }, bound);
  return bytes;
}

void Disk::RemoveLeftovers(const std::function<bool(std::string_view)>& own,
                           const LockWaitNotice& notice) const {
  // Changes run under this lock too, so a temporary file found here is not one that another
  // talwick is still writing.
  DirLock lock = Lock(notice);
  for (const std::string& name : RegularFiles()) {
    std::string_view of = LeftoverOf(name);
    if (!of.empty() && own(of)) {
      try {
        Remove(name);
      } catch (const RuntimeFailure&) {
        // stays for the next run
      }
    }
  }
}

void ReadPieces(const ReadFile& file, const ByteSink& take, off_t offset) {
  std::string buffer(65536, '\0');
  for (;;) {
    size_t n = file.ReadAt(buffer.data(), buffer.size(), offset);
    if (n == 0) return;
    take(std::string_view(buffer.data(), n));
    offset += static_cast<off_t>(n);
    // ReadAt comes up short only at the end, so this saves a last empty read: 70000 bytes arrive
    // as 65536 and 4464. A file of exactly 65536 needs the second read, which gives 0.
    if (n < buffer.size()) return;
  }
}

void CheckSize(const ReadFile& file, off_t bound, const std::string& shown) {
  off_t size = file.Size();
  if (size <= bound) return;
  throw RuntimeFailure(shown + " is " + std::to_string(size) + " bytes, more than talwick reads (" +
                       std::to_string(bound >> 20) + " MiB): not read");
}

std::string TemporaryName(std::string_view name) { return "." + std::string(name) + "."; }

std::string_view LeftoverOf(std::string_view name) {
  // The shortest match has 9 characters: a dot, a name of one, a dot and six letters.
  if (name.size() < 3 + kRandomLetters || name[0] != '.') return {};
  std::string_view letters = name.substr(name.size() - kRandomLetters);
  if (name[name.size() - kRandomLetters - 1] != '.' ||
      !std::all_of(letters.begin(), letters.end(),
                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
    return {};
  }
  // The result points into `name` and lives no longer than it. For ".NODE.DAT.Ab12Cd", 16
  // characters, it takes 16 - 6 - 2 = 8 from index 1: "NODE.DAT".
  return name.substr(1, name.size() - kRandomLetters - 2);
}

}  // namespace talwick
