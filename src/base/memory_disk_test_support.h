// A directory held in memory for the tests of the changes: it fails the n-th call that
// writes (with a full disk, a read-only one or a failing device), or holds only so many
// pages more than it holds now, so that every fault of every change is a plain unit test.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/disk.h"
#include "base/runtime_failure.h"
#include "base/text.h"

namespace talwick {

class MemoryDisk final : public Disk {
 public:
  MemoryDisk() : Disk("/memory") {}

  // The files by name (a kept or temporary second name shows as a file of its own).
  void Put(const std::string& name, std::string bytes) {
    names_[name] = std::make_shared<std::string>(std::move(bytes));
  }
  std::optional<std::string> Get(const std::string& name) const {
    auto it = names_.find(name);
    if (it == names_.end()) return std::nullopt;
    return *it->second;
  }
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : names_) files[name] = *bytes;
    return files;
  }

  // The `nth` call from now that writes (counted from 1) fails with `error`. A full disk
  // (ENOSPC) stays full for every later write, make and flush; EROFS and EIO fail that
  // one call.
  void FailCall(int nth, int error) {
    fail_at_ = calls_ + nth;
    error_ = error;
  }
  // The disk works again: room made, remounted, the device mended.
  void Heal() {
    fail_at_ = 0;
    full_ = false;
    limit_.reset();
  }
  // From now the disk holds at most `pages` pages (4 KiB) more than it holds now.
  void LimitFreePages(long pages) { limit_ = UsedPages() + pages; }
  // How many calls that write were made so far.
  int calls() const { return calls_; }
  int locks() const { return locks_; }

  std::string Find(std::string_view name) const override {
    if (names_.count(std::string(name))) return std::string(name);
    for (const auto& [entry, bytes] : names_) {
      if (SameIgnoringCase(entry, name)) return entry;
    }
    return std::string(name);
  }
  bool Exists(std::string_view name) const override { return names_.count(std::string(name)) > 0; }
  std::vector<std::string> RegularFiles() const override {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : names_) names.push_back(name);
    return names;
  }
  std::unique_ptr<ReadFile> OpenForReading(std::string_view name) const override {
    auto it = names_.find(std::string(name));
    if (it == names_.end()) return nullptr;
    return std::make_unique<MemoryFile>(it->second);
  }
  StagedFile Stage(std::string_view name, const ByteProducer& produce) const override {
    Call("cannot create a temporary file for", name);
    std::string temp = TemporaryName(name) + Letters(++temps_);
    auto bytes = std::make_shared<std::string>();
    names_[temp] = bytes;
    try {
      produce([&](std::string_view piece) {
        Call("cannot write", name);
        if (limit_ &&
            UsedPages() - Pages(bytes->size()) + Pages(bytes->size() + piece.size()) > *limit_) {
          full_ = true;
          errno = ENOSPC;
          Fail("cannot write", name);
        }
        bytes->append(piece);
      });
      Call("cannot flush", name);
    } catch (...) {
      names_.erase(temp);
      throw;
    }
    return {std::string(name), temp, nullptr};
  }
  PlacedFile Place(const StagedFile& staged, bool keep) const override {
    PlacedFile placed{staged, ""};
    auto old = names_.find(staged.name);
    if (keep && old != names_.end()) {
      Call("cannot keep the old", staged.name);
      placed.kept = TemporaryName(staged.name) + Letters(++temps_);
      names_[placed.kept] = old->second;
    }
    try {
      Call("cannot rename over", staged.name);
    } catch (...) {
      if (!placed.kept.empty()) names_.erase(placed.kept);
      throw;
    }
    names_[staged.name] = names_[staged.temp];
    names_.erase(staged.temp);
    return placed;
  }
  void Unplace(const PlacedFile& placed) const override {
    if (placed.kept.empty()) {
      names_.erase(placed.staged.name);
      return;
    }
    names_[placed.staged.name] = names_[placed.kept];
    names_.erase(placed.kept);
  }
  void Discard(const StagedFile& staged) const noexcept override { names_.erase(staged.temp); }
  void Forget(const PlacedFile& placed) const noexcept override {
    if (!placed.kept.empty()) names_.erase(placed.kept);
  }
  void FlushDirectory() const override { Call("cannot flush the directory", ""); }
  void Append(std::string_view name, std::string_view bytes) const override {
    Call("cannot append to", name);
    auto& file = names_[std::string(name)];
    if (!file) file = std::make_shared<std::string>();
    file->append(bytes);
  }
  void Remove(std::string_view name) const override {
    Call("cannot remove", name);
    names_.erase(std::string(name));
  }
  DirLock Lock(const LockWaitNotice&) const override {
    ++locks_;
    return DirLock();
  }

 private:
  class MemoryFile final : public ReadFile {
   public:
    explicit MemoryFile(const std::shared_ptr<std::string>& bytes) : bytes_(*bytes) {}
    off_t Size() const override { return static_cast<off_t>(bytes_.size()); }
    size_t ReadAt(char* to, size_t size, off_t offset) const override {
      if (static_cast<size_t>(offset) >= bytes_.size()) return 0;
      size_t n = std::min(size, bytes_.size() - static_cast<size_t>(offset));
      std::memcpy(to, bytes_.data() + offset, n);
      return n;
    }

   private:
    std::string bytes_;
  };

  static long Pages(size_t bytes) { return static_cast<long>((bytes + 4095) / 4096); }
  long UsedPages() const {
    std::set<const std::string*> seen;
    long pages = 0;
    for (const auto& [name, bytes] : names_) {
      if (seen.insert(bytes.get()).second) pages += Pages(bytes->size());
    }
    return pages;
  }
  static std::string Letters(int n) {
    std::string letters = "000000" + std::to_string(n);
    return letters.substr(letters.size() - 6);
  }
  [[noreturn]] void Fail(const std::string& what, std::string_view name) const {
    throw RuntimeFailure(what + " " + Shown(name) + ": " + std::strerror(errno));
  }
  // One call that writes: fails where it was told to, and every one after a disk that
  // was found full, but for those that free room or need none (renames, removals).
  void Call(const std::string& what, std::string_view name) const {
    ++calls_;
    bool needs_room = what != "cannot rename over" && what != "cannot remove";
    if ((full_ && needs_room) || calls_ == fail_at_) {
      int error = calls_ == fail_at_ ? error_ : ENOSPC;
      if (error == ENOSPC) full_ = true;
      errno = error;
      Fail(what, name);
    }
  }

  mutable std::map<std::string, std::shared_ptr<std::string>> names_;
  mutable int calls_ = 0;
  mutable int temps_ = 0;
  mutable int locks_ = 0;
  mutable bool full_ = false;
  int fail_at_ = 0;
  int error_ = 0;
  std::optional<long> limit_;
};

}  // namespace talwick
