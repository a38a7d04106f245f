// The check of the program's files: what would mislead the sysop or the mailer, found
// without changing anything.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/dir_lock.h"
#include "base/disk.h"

namespace talwick {

// Reads TALWICK.CFG, NODE.DAT and ROUTE.FD in `dir` under the directory's lock and
// returns one finding each, naming the file and the place: a configuration of fewer than three
// lines, a part record at the end of the list, records past the list's limit, a blank address,
// two records of one address letter case aside, a record that --list and --import would not
// carry over as it is or that holds a control code (RecordFault), a route file that is missing
// or differs from the one the list gives now. With a
// `nodelist`, then (outside the lock) each node the FidoNet nodelist does not list as working:
// "ADDRESS<TAB>WORD", WORD one of unknown, down, hold, private and malformed; an entry of the
// nodelist with a number it cannot have, a system address without a zone, and a CRC of the
// nodelist that does not match; or a nodelist that cannot be read (trouble). None when all is
// well.
// RuntimeFailure when one of the program's files cannot be read.
struct Finding {
  std::string file;      // the file as named (a nodelist as given); empty for a node's line
  std::string text;      // in code page 437; a node's address for a node's line
  std::string word{};    // a node's line: what the nodelist says of it
  bool trouble = false;  // not a finding but a failure of the check: a nodelist unread
  friend bool operator==(const Finding&, const Finding&) = default;
};

std::vector<Finding> CheckFiles(const Disk& disk,
                                const std::optional<std::filesystem::path>& nodelist,
                                const LockWaitNotice& notice);

}  // namespace talwick
