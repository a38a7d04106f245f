// The lines --import reads: as --list prints them, an address, a tab and four flags.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nodes/node_import.h"
#include "shell/locale_text.h"

namespace talwick {

struct ImportLines {
  std::vector<ImportedNode> nodes;  // in the file's order
  std::string wrong;                // "FILE:LINE: reason" for each wrong line, one a line
};

// Reads FILE ("-": standard input) a piece at a time. Blank lines and lines starting with
// "#" are passed over; every other line is checked as --add checks its arguments.
// RuntimeFailure when the file cannot be read.
ImportLines ReadImportLines(std::string_view file, const LocaleText& locale);

}  // namespace talwick
