#include "route/route_changes.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_place.h"
#include "base/files.h"
#include "base/runtime_failure.h"
#include "nodes/node_list.h"
#include "route/route_text.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

constexpr size_t kBufferSize = 1 << 16;

std::string BackupName(const DateTime& today) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d%02d.FD", today.month % 100, today.day % 100);
  return name;
}

// The backup itself, the lock already held.
BackupOutcome BackUp(const fs::path& dir, const FileSystem& disk, const DateTime& today) {
  fs::path route = FindFile(dir, kRouteFileName);
  UniqueFd fd(OpenRegularFile(route, O_RDONLY));
  if (fd.get() < 0 && errno == ENOENT) return BackupOutcome::kNoRouteFile;
  if (fd.get() < 0) {
    throw RuntimeFailure("cannot open " + route.string() + ": " + std::strerror(errno));
  }
  ReplaceFileWith(FindFile(dir, BackupName(today)), disk, [&](const ByteSink& write) {
    BackupForm form(write);
    ReadDescriptorInPieces(fd.get(), route.string(),
                           [&](std::string_view piece) { form.Take(piece); });
    form.Finish();
  });
  return BackupOutcome::kBackedUp;
}

}  // namespace

void MakeRouteFile(const fs::path& dir, const FileSystem& disk, std::string_view SystemAddress,
                   std::string_view BbsName, const LockWaitNotice& notice) {
  DirLock lock = LockDirectory(dir, notice);
  // The text goes to the file as it is made: a large list never takes its whole text
  // in memory.
  WriteRouteFile(dir, disk, SystemAddress, BbsName, ReadNodeList(dir, disk));
}

BackupOutcome BackupRouteFile(const fs::path& dir, const FileSystem& disk, const DateTime& today,
                              const LockWaitNotice& notice) {
  DirLock lock = LockDirectory(dir, notice);
  return BackUp(dir, disk, today);
}

void RefreshRouteFile(const fs::path& dir, const FileSystem& disk, std::string_view SystemAddress,
                      std::string_view BbsName, const DateTime& today,
                      const LockWaitNotice& notice) {
  DirLock lock = LockDirectory(dir, notice);
  RefreshRouteFile(lock, dir, disk, SystemAddress, BbsName, today);
}

void RefreshRouteFile(const DirLock&, const fs::path& dir, const FileSystem& disk,
                      std::string_view SystemAddress, std::string_view BbsName,
                      const DateTime& today) {
  std::vector<NodeRecord> nodes = ReadNodeList(dir, disk);
  BackUp(dir, disk, today);
  WriteRouteFile(dir, disk, SystemAddress, BbsName, nodes);
}

void BackUpAndMakeRouteFile(const DirLock&, const fs::path& dir, const FileSystem& disk,
                            std::string_view SystemAddress, std::string_view BbsName,
                            const DateTime& today) {
  BackUp(dir, disk, today);
  WriteRouteFile(dir, disk, SystemAddress, BbsName, ReadNodeList(dir, disk));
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
