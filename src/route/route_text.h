// The text of ROUTE.FD, the mailer's routing file.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/file_system.h"
#include "base/files.h"
#include "nodes/node_record.h"

namespace talwick {

// The complete route file for these nodes, in record order: a header and the schedule
// blocks @, A, B, C and D, every line ended with CR LF.
std::string RouteText(std::string_view SystemAddress, std::string_view BbsName,
                      std::span<const NodeRecord> nodes);

// The same text handed to `out` a block at a time, never held whole: a large list is
// written with the memory of one block.
void WriteRouteText(std::string_view SystemAddress, std::string_view BbsName,
                    std::span<const NodeRecord> nodes, const ByteSink& out);

// Reads NODE.DAT in `dir` (created empty when missing) through `current`, which holds
// the last record afterwards, and returns the route text for it.
std::string BuildRouteText(const std::filesystem::path& dir, std::string_view SystemAddress,
                           std::string_view BbsName, NodeRecord& current);

// Replaces ROUTE.FD in `dir` by `text` in one step.
void WriteRouteFile(const std::filesystem::path& dir, std::string_view text);
// Replaces ROUTE.FD in `dir` in one step by the route text of these nodes, written as
// it is made; the writes, flushes and rename go through `disk`.
void WriteRouteFile(const std::filesystem::path& dir, std::string_view SystemAddress,
                    std::string_view BbsName, std::span<const NodeRecord> nodes,
                    const FileSystem& disk = RealFileSystem());

}  // namespace talwick
