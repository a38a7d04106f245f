// The one door to the program's directory: every file of it is read, written, renamed,
// removed and locked through a Disk, by its name in the directory. SystemDisk is the real
// directory, opened once; a test gives an in-memory disk that fails where it is told to.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/dir_lock.h"

namespace talwick {

// Takes the bytes of a file or of its replacement one piece at a time.
using ByteSink = std::function<void(std::string_view)>;
// Hands the bytes of a new file, piece by piece, to its sink.
using ByteProducer = std::function<void(const ByteSink&)>;

// A file of the directory opened to read: its bytes as they were when it was opened,
// whatever is renamed meanwhile.
class ReadFile {
 public:
  virtual ~ReadFile() = default;
  virtual off_t Size() const = 0;
  // Up to `size` bytes from `offset`; fewer only at the end of the file. RuntimeFailure
  // when they cannot be read.
  virtual size_t ReadAt(char* to, size_t size, off_t offset) const = 0;
};

// A new file written whole under a temporary name at the place its name leads to, and
// flushed: nothing the program's names show has changed yet.
struct StagedFile {
  std::string name;                   // the program's name it is to take
  std::string temp;                   // its temporary name at that place
  std::shared_ptr<const void> place;  // where the name leads: the disk's own business
};

// A staged file renamed over its name. `kept` is a second name of the file that stood
// there (at the same place), so that the undo is a rename again; empty when there was none,
// or when it was not kept (the last file of a change, which is never taken back).
struct PlacedFile {
  StagedFile staged;
  std::string kept;
};

class Disk {
 public:
  explicit Disk(std::filesystem::path where) : where_(std::move(where)) {}
  virtual ~Disk() = default;
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;

  // The directory as the sysop named it, and a file of it so named, for messages.
  const std::filesystem::path& where() const { return where_; }
  std::string Shown(std::string_view name) const { return (where_ / name).string(); }
  // From now the directory is named `where` in messages.
  void ShowAs(std::filesystem::path where) { where_ = std::move(where); }

  // The entry spelled as `name` in any letter case, the exact spelling first; `name`
  // itself when there is none.
  virtual std::string Find(std::string_view name) const = 0;
  // Whether anything stands at the name: a file of any kind, or a link, even to nothing.
  virtual bool Exists(std::string_view name) const = 0;
  // The names of the directory's regular files (links not followed).
  virtual std::vector<std::string> RegularFiles() const = 0;

  // The regular file the name leads to, opened to read; nothing when it is missing.
  // RuntimeFailure when it is anything else or cannot be opened; UntrustedLink for a
  // link the rule does not follow. Never makes a file.
  virtual std::unique_ptr<ReadFile> OpenForReading(std::string_view name) const = 0;

  // Writes what `produce` makes to a new temporary file where `name` leads, with the looks
  // a replacement or a new file gets, and flushes it. RuntimeFailure when any step fails;
  // the temporary file is then gone again.
  virtual StagedFile Stage(std::string_view name, const ByteProducer& produce) const = 0;
  // Keeps the file the name leads to under a second name (nothing is copied) when `keep`,
  // then renames the staged file over the name. Unkept, the old file goes with the rename
  // and the placing cannot be taken back: for the last file of a change.
  virtual PlacedFile Place(const StagedFile& staged, bool keep) const = 0;
  // Takes a placed file back: the kept file gets its name again, or the name goes where
  // there was none.
  virtual void Unplace(const PlacedFile& placed) const = 0;
  // Removes what is no longer wanted: a staged file's temporary name, a kept second name.
  // Best effort: what cannot be removed is left to RemoveLeftovers.
  virtual void Discard(const StagedFile& staged) const noexcept = 0;
  virtual void Forget(const PlacedFile& placed) const noexcept = 0;
  // Flushes the directory, so that the renames made are on the disk.
  virtual void FlushDirectory() const = 0;

  // Appends the bytes in one write, making the file when missing (with a new file's looks;
  // the directory flushed). The file must be a regular file with one link and a trusted
  // owner. A short write is taken back off.
  virtual void Append(std::string_view name, std::string_view bytes) const = 0;
  // Removes the name (of a trusted link, the link itself); a missing one is no failure,
  // a name that leads to anything but a regular file is one (and stays).
  virtual void Remove(std::string_view name) const = 0;

  // Takes the directory's lock, waiting while another talwick holds it (`notice` told so
  // once before the wait and once after). RuntimeFailure when it cannot be taken, or when
  // the wait the disk allows is over.
  virtual DirLock Lock(const LockWaitNotice& notice) const = 0;

  // Replaces the file whole in one step: staged, placed, the directory flushed.
  void Replace(std::string_view name, const ByteProducer& produce) const;
  void Replace(std::string_view name, std::string_view bytes) const;
  // The file's bytes in pieces of at most 64 KiB, in order, at most `bound` of them (more
  // is a RuntimeFailure naming the size, raised before anything is read). Nothing when it
  // is missing.
  bool ReadInPieces(std::string_view name, const ByteSink& take, off_t bound) const;
  // Everything in a small file (at most 1 MiB, or `bound`); empty when it is missing.
  std::string ReadWhole(std::string_view name, off_t bound = off_t{1} << 20) const;

  // Removes what a change killed midway leaves behind: the temporary and kept files of
  // the names `own` says are the program's (".NODE.DAT.Ab12Cd" beside NODE.DAT), regular
  // files only, under the lock. What cannot be removed stays.
  void RemoveLeftovers(const std::function<bool(std::string_view)>& own,
                       const LockWaitNotice& notice) const;

 private:
  std::filesystem::path where_;
};

// The one read loop of an open file: its bytes from `offset` in pieces of at most 64 KiB.
void ReadPieces(const ReadFile& file, const ByteSink& take, off_t offset = 0);
// RuntimeFailure naming the file and its size when it is larger than `bound`.
void CheckSize(const ReadFile& file, off_t bound, const std::string& shown);

// The name of which `name` is a temporary or kept file; empty when it is none.
std::string_view LeftoverOf(std::string_view name);
// How the name of a temporary or kept file of `name` begins: ".NAME.", to which the disk
// adds six letters or digits (".NAME.Ab12Cd").
std::string TemporaryName(std::string_view name);

}  // namespace talwick
