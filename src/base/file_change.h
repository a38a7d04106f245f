// A change of one or more of the directory's files that happens whole or not at all.
// Every new file is first written whole and flushed under a temporary name; only then
// are they renamed into place, in the order written, each old file kept under a second
// name, so that taking the change back is a rename too and needs no room on the disk.
#pragma once

#include <string_view>
#include <vector>

#include "base/disk.h"
#include "base/runtime_failure.h"
#include "base/signals_held.h"

namespace talwick {

// A change that could not be taken back whole: some of the files are new, some old.
struct PartlyChanged : RuntimeFailure {
  using RuntimeFailure::RuntimeFailure;
};

class FileChange {
 public:
  // No ending signal cuts the change in two: one that comes meanwhile lands after it.
  explicit FileChange(const Disk& disk) : disk_(disk), held_(kEndingSignals) {}
  // What was written and not put in place goes again.
  ~FileChange();
  FileChange(const FileChange&) = delete;
  FileChange& operator=(const FileChange&) = delete;

  // Writes the new file `name` whole, under its temporary name. A failure changes
  // nothing the names show; the change is then given up.
  void Write(std::string_view name, const ByteProducer& produce);
  // Puts every file written in place, in the order written, the directory flushed after
  // each. When one cannot be put in place (or a name before the last flushed), those
  // placed are taken back (by renames) and the failure is raised: nothing was changed. A
  // PartlyChanged when the taking back fails, or when only the last flush fails (every
  // file is new then).
  void Commit();
  bool empty() const { return staged_.empty(); }

 private:
  const Disk& disk_;
  SignalsHeld held_;
  std::vector<StagedFile> staged_;
  size_t placed_ = 0;  // how many of staged_ are in place (and so not discarded)
};

}  // namespace talwick
