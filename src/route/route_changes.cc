#include "route/route_changes.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "nodes/node_list.h"
#include "route/route_text.h"

namespace talwick {
namespace {

constexpr size_t kBufferSize = 1 << 16;

// The backup, written into `change`: nothing when there is no route file to keep.
BackupOutcome BackUp(const Disk& disk, FileChange& change, const DateTime& today) {
  std::string route = disk.Find(kRouteFileName);
  std::unique_ptr<ReadFile> file = disk.OpenForReading(route);
  if (!file) return BackupOutcome::kNoRouteFile;
  // A route file larger than any this program writes is refused before a byte is read.
  CheckSize(*file, kLargestListFile, disk.Shown(route));
  change.Write(disk.Find(BackupName(today)), [&](const ByteSink& write) {
    BackupForm form(write);
    ReadPieces(*file, [&](std::string_view piece) { form.Take(piece); });
    form.Finish();
  });
  return BackupOutcome::kBackedUp;
}

}  // namespace

std::string BackupName(const DateTime& today) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d%02d.FD", today.month % 100, today.day % 100);
  return name;
}

bool IsBackupName(std::string_view name) {
  return name.size() == 7 &&
         std::all_of(name.begin(), name.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }) &&
         SameIgnoringCase(name.substr(4), ".FD");
}

void MakeRouteFile(const Disk& disk, std::string_view SystemAddress, std::string_view BbsName,
                   const LockWaitNotice& notice) {
  DirLock lock = disk.Lock(notice);
  FileChange change(disk);
  // The text goes to the file as it is made: a large list never takes its whole text
  // in memory.
  WriteRouteFile(change, disk, SystemAddress, BbsName, ReadNodeList(disk));
  change.Commit();
}

BackupOutcome BackupRouteFile(const Disk& disk, const DateTime& today,
                              const LockWaitNotice& notice) {
  DirLock lock = disk.Lock(notice);
  FileChange change(disk);
  BackupOutcome outcome = BackUp(disk, change, today);
  change.Commit();
  return outcome;
}

void RefreshRouteFile(const Disk& disk, std::string_view SystemAddress, std::string_view BbsName,
                      const DateTime& today, const LockWaitNotice& notice) {
  DirLock lock = disk.Lock(notice);
  FileChange change(disk);
  BackUpAndWriteRouteFile(lock, disk, change, SystemAddress, BbsName, today, ReadNodeList(disk));
  change.Commit();
}

BackupOutcome BackUpAndWriteRouteFile(const DirLock&, const Disk& disk, FileChange& change,
                                      std::string_view SystemAddress, std::string_view BbsName,
                                      const DateTime& today, std::span<const NodeRecord> nodes) {
  BackupOutcome outcome = BackUp(disk, change, today);
  WriteRouteFile(change, disk, SystemAddress, BbsName, nodes);
  return outcome;
}

void BackupForm::Take(std::string_view piece) {
  // Whole lines that are already in backup form (CR LF ended, no blank before it) are
  // copied a run at a time: in a route file this program wrote only four lines change.
  size_t run = 0;  // where the run of such lines not yet copied begins
  size_t at = 0;
  while (at < piece.size()) {
    size_t end = piece.find('\n', at);
    if (end == std::string_view::npos) break;
    bool unchanged = !line_started_ && end > at && piece[end - 1] == '\r' &&
                     (end - 1 == at || piece[end - 2] != ' ');
    if (!unchanged) {
      Emit(piece.substr(run, at - run));
      Line(piece.substr(at, end - at));
      // The line ends: its trailing blanks and a CR before the LF are left out.
      pending_blanks_ = 0;
      pending_cr_ = false;
      line_started_ = false;
      Emit("\r\n");
      run = end + 1;
    }
    at = end + 1;
  }
  Emit(piece.substr(run, at - run));
  Line(piece.substr(at));
}

void BackupForm::Finish() {
  if (line_started_) {
    // No LF came: a CR at the end is part of the line, the blanks before it too.
    if (pending_cr_) {
      EmitPending();
      Emit("\r");
    }
    Emit("\r\n");
  }
  Flush();
}

// A piece of a line, without LF. Its trailing blanks (and a CR after them) are held back
// until it is known whether the line ends there.
void BackupForm::Line(std::string_view piece) {
  if (piece.empty()) return;
  line_started_ = true;
  bool cr = piece.back() == '\r';
  std::string_view body = cr ? piece.substr(0, piece.size() - 1) : piece;
  size_t last = body.find_last_not_of(' ');
  if (pending_cr_ || last != std::string_view::npos) {
    // Something other than the line end follows what was held back: it is kept.
    EmitPending();
    if (pending_cr_) Emit("\r");
    pending_blanks_ = 0;
    pending_cr_ = false;
  }
  if (last != std::string_view::npos) {
    Emit(body.substr(0, last + 1));
    pending_blanks_ = body.size() - last - 1;
  } else {
    pending_blanks_ += body.size();
  }
  pending_cr_ = cr;
}

void BackupForm::EmitPending() {
  for (; pending_blanks_ > 0; --pending_blanks_) Emit(" ");
}

void BackupForm::Emit(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  if (bytes.size() >= kBufferSize) {
    out_(bytes);
    return;
  }
  if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
  buffer_.append(bytes);
}

void BackupForm::Flush() {
  if (!buffer_.empty()) out_(buffer_);
  buffer_.clear();
}

}  // namespace talwick
