// The text of ROUTE.FD, the mailer's routing file.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/disk.h"
#include "base/file_change.h"
#include "nodes/node_record.h"

namespace talwick {

inline constexpr std::string_view kRouteFileName = "ROUTE.FD";

// The complete route file for these nodes, in record order: a header and the schedule
// blocks @, A, B, C and D, every line ended with CR LF.
std::string RouteText(std::string_view SystemAddress, std::string_view BbsName,
                      std::span<const NodeRecord> nodes);

// The same text handed to `out` a block at a time, never held whole: a large list is
// written with the memory of one block.
void WriteRouteText(std::string_view SystemAddress, std::string_view BbsName,
                    std::span<const NodeRecord> nodes, const ByteSink& out);

// Reads NODE.DAT of the disk (an empty list when missing) through `current`, which holds
// the last record afterwards, and returns the route text for it.
std::string BuildRouteText(const Disk& disk, std::string_view SystemAddress,
                           std::string_view BbsName, NodeRecord& current);

// Replaces ROUTE.FD of the disk by `text` in one step.
void WriteRouteFile(const Disk& disk, std::string_view text);
// Writes, into `change`, ROUTE.FD anew with the route text of these nodes, as it is made.
void WriteRouteFile(FileChange& change, const Disk& disk, std::string_view SystemAddress,
                    std::string_view BbsName, std::span<const NodeRecord> nodes);

}  // namespace talwick
