// The real directory: opened once, from the path the sysop gave, and every file of it
// reached from that descriptor, so that a directory swapped for a link meanwhile changes
// nothing of where the program works.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "base/disk.h"
#include "base/file_place.h"

namespace talwick {

// The name of the program's lock file in its directory. It stands only while a change
// runs.
inline constexpr std::string_view kLockFileName = ".talwick.lock";

// Removes the file `name` of the directory open as `dir` under the directory's lock, as
// SystemDisk::Lock takes it; when the lock does not come within a second, the file stays.
// Async-signal-safe: for a signal handler.
void RemoveUnderLockNow(int dir, const char* name);

class SystemDisk final : public Disk {
 public:
  // Opens the directory `path` (walked as WalkToDirectory walks it, from the current
  // directory when relative); `shown` names it in messages (`path` when empty).
  // RuntimeFailure when it cannot be opened or read.
  explicit SystemDisk(const std::filesystem::path& path, const std::filesystem::path& shown = {});

  // A new file takes the owner and group of the file `name` of the directory where the
  // process may give them (root may), so that one node's files stay one user's whoever
  // runs the program; a file of that owner counts as trusted for appends too.
  void TakeOwnerFrom(std::string name) { owner_model_ = std::move(name); }
  // How long Lock waits for another talwick; zero waits for ever (the default).
  void SetLockWait(std::chrono::seconds wait) { lock_wait_ = wait; }
  // The directory's descriptor, opened to read.
  int fd() const { return dir_.get(); }

  std::string Find(std::string_view name) const override;
  bool Exists(std::string_view name) const override;
  std::vector<std::string> RegularFiles() const override;
  std::unique_ptr<ReadFile> OpenForReading(std::string_view name) const override;
  StagedFile Stage(std::string_view name, const ByteProducer& produce) const override;
  PlacedFile Place(const StagedFile& staged, bool keep) const override;
  void Unplace(const PlacedFile& placed) const override;
  void Discard(const StagedFile& staged) const noexcept override;
  void Forget(const PlacedFile& placed) const noexcept override;
  void FlushDirectory() const override;
  void Append(std::string_view name, std::string_view bytes) const override;
  void Remove(std::string_view name) const override;
  DirLock Lock(const LockWaitNotice& notice) const override;

 private:
  // The owner model's owner and group; false when there is no regular file to ask.
  bool ModelOwner(uid_t& uid, gid_t& gid) const;
  void SetLooks(int fd, const struct stat* old) const;
  // One try at the lock: nothing while another talwick holds it.
  std::optional<DirLock> TryLock(const std::string& shown) const;
  // The lock file opened, or -1 (errno set); `making` when the failure came as it was
  // made.
  int OpenLockFile(bool& making) const;

  UniqueFd dir_;
  std::string owner_model_;
  std::chrono::seconds lock_wait_{0};
  mode_t new_mode_;
};

}  // namespace talwick
