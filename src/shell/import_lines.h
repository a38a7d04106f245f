// The lines --import reads: as --list prints them, an address, a tab and four flags.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "nodes/node_import.h"
#include "shell/locale_text.h"

namespace talwick {

// What an import reads at most: far more than the largest list's 32,767 lines, so that
// only an input that is no list (an endless stream, a file given by mistake) meets it.
inline constexpr size_t kImportMaxBytes = size_t{64} << 20;
inline constexpr size_t kImportMaxLines = 1'000'000;
// The wrong lines named one by one; the rest are counted.
inline constexpr size_t kImportWrongLinesNamed = 100;

struct ImportLines {
  std::vector<ImportedNode> nodes;   // in the file's order
  std::vector<std::string> wrong{};  // "FILE:LINE: reason" for each wrong line named
  size_t more_wrong = 0;             // wrong lines past those named
};

// Reads FILE ("-": standard input) a piece at a time. Blank lines and lines starting with
// "#" are passed over; every other line is checked as --add checks its arguments, and a
// line of an address an earlier line gave, in any letter case, is wrong too. Once more
// nodes than the list can hold have been read, the rest is not kept. RuntimeFailure
// when the file cannot be read, or holds more than kImportMaxBytes or kImportMaxLines.
ImportLines ReadImportLines(std::string_view file, const LocaleText& locale);

}  // namespace talwick
