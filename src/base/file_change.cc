#include "base/file_change.h"

#include <string>

namespace talwick {

FileChange::~FileChange() {
  for (size_t i = placed_; i < staged_.size(); ++i) disk_.Discard(staged_[i]);
}

void FileChange::Write(std::string_view name, const ByteProducer& produce) {
  staged_.push_back(disk_.Stage(name, produce));
}

void FileChange::Commit() {
  std::vector<PlacedFile> placed;
  try {
    for (const StagedFile& staged : staged_) {
      // The last file's old one is not kept: nothing follows that could take it back.
      bool last = &staged == &staged_.back();
      placed.push_back(disk_.Place(staged, !last));
      ++placed_;
      if (last) break;
      // Each new name is on the disk before the next file, built on it, takes its own:
      // after a power loss the route file never names a node the list has lost.
      disk_.FlushDirectory();
    }
  } catch (const RuntimeFailure& failure) {
    for (size_t i = placed.size(); i-- > 0;) {
      try {
        disk_.Unplace(placed[i]);
      } catch (const RuntimeFailure& undo) {
        throw PartlyChanged(std::string(failure.what()) + "; " + placed[i].staged.name +
                            " could not be put back as it was: " + undo.what());
      }
      disk_.Forget(placed[i]);
      --placed_;
    }
    throw;
  }
  for (const PlacedFile& file : placed) disk_.Forget(file);
  try {
    disk_.FlushDirectory();
  } catch (const RuntimeFailure& failure) {
    throw PartlyChanged(std::string(failure.what()) +
                        "; the change is made, but may not be on the disk yet");
  }
}

}  // namespace talwick
