// The changes to the route file: make it, back it up, refresh it after a node was
// added. Each runs under the directory's lock and builds from the node list as it is
// then, so the route file written last always matches the list; none asks or shows
// anything.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/dir_lock.h"
#include "base/disk.h"
#include "base/file_change.h"
#include "nodes/node_record.h"

namespace talwick {

// MMDD.FD: the name of the backup taken on `today`.
std::string BackupName(const DateTime& today);
// Whether `name` (any spelling) is the name of a dated backup: four digits and ".FD".
bool IsBackupName(std::string_view name);

// Builds the route text from NODE.DAT of the disk and replaces ROUTE.FD by it, the text
// streamed to the file as it is made.
void MakeRouteFile(const Disk& disk, std::string_view SystemAddress, std::string_view BbsName,
                   const LockWaitNotice& notice);

enum class BackupOutcome {
  kBackedUp,
  kNoRouteFile,  // none made so far (or a link to nothing): nothing to keep
};

// Copies ROUTE.FD to MMDD.FD (the month and day of `today`) with each line's trailing
// blanks removed; ROUTE.FD stays in place. The copy is streamed, never held whole.
BackupOutcome BackupRouteFile(const Disk& disk, const DateTime& today,
                              const LockWaitNotice& notice);

// After a node was added, in one step: reads the list as it is now, backs up the old
// route file and writes the new one from that list. The text is streamed to the file,
// never held whole, as is the Make command's.
void RefreshRouteFile(const Disk& disk, std::string_view SystemAddress, std::string_view BbsName,
                      const DateTime& today, const LockWaitNotice& notice);

// The backup and the new route file as steps of a change that holds the directory's lock
// already: both written into `change`, the backup first, the route file from `nodes`.
BackupOutcome BackUpAndWriteRouteFile(const DirLock& held, const Disk& disk, FileChange& change,
                                      std::string_view SystemAddress, std::string_view BbsName,
                                      const DateTime& today, std::span<const NodeRecord> nodes);

// The backup form of a route file given in pieces: every line without its trailing
// blanks, ended by CR LF. A line ends at CR LF or at a lone LF; a last line without a
// line end still gets one. A line may be split across pieces anywhere.
class BackupForm {
 public:
  explicit BackupForm(const ByteSink& out) : out_(out) {}
  void Take(std::string_view piece);
  // After the last piece: ends a last line that had no line end.
  void Finish();

 private:
  void Line(std::string_view piece);
  void Emit(std::string_view bytes);
  void EmitPending();
  void Flush();

  const ByteSink& out_;
  std::string buffer_;
  bool line_started_ = false;
  size_t pending_blanks_ = 0;  // blanks at the end of what the line has so far
  bool pending_cr_ = false;    // and a CR after them: the line end, if LF follows
};

}  // namespace talwick
