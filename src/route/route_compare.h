// Holds a route file on the disk against the text this program would write for a list.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "base/disk.h"
#include "nodes/node_record.h"

namespace talwick {

enum class LineForm {
  kAsWritten,              // byte for byte, as ROUTE.FD is written
  kWithoutTrailingBlanks,  // each line without its trailing blanks, as MMDD.FD keeps it
};

// The number (from 1) of the first line in which `file` differs from the route text of
// `nodes` under this header, compared in `form`; nothing when they are the same. A file
// that ends early or goes on past the text differs at the first line one of them lacks.
// Both are read a piece at a time, never held whole. RuntimeFailure when the file cannot
// be read.
std::optional<size_t> FirstDifferingLine(const ReadFile& file, std::string_view SystemAddress,
                                         std::string_view BbsName,
                                         std::span<const NodeRecord> nodes, LineForm form);

}  // namespace talwick
