// What the list should not hold: bytes a terminal or the mailer would take as codes, and
// addresses that --list and --import could not carry over as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nodes/node_record.h"

namespace talwick {

// Whether a code page 437 byte is a control code: 0 to 31 and 127. The PC shows a glyph
// for each, but the route file's reader and a terminal act on them. Inline: the route
// file's writers look at every byte of the list.
inline bool IsControlByte(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}
inline bool HasControlByte(std::string_view cp437) {
  for (char c : cp437) {
    if (IsControlByte(c)) return true;
  }
  return false;
}

// Why an address in code page 437, blanks around it already dropped, cannot go into the
// list as the command line gives it: a control code, a leading "#" (--import reads such
// a line as a comment), or a no-break space (byte 255) at either end, which looks like
// a blank but is not dropped as one. Nothing when it can.
std::optional<std::string> AddressFault(std::string_view cp437);

// Why a stored record would not come back as it is through --list and --import, or
// would put a control code into the route file: the reason, or nothing when it is sound.
// A blank address and records of one address are for the caller to find.
std::optional<std::string> RecordFault(const NodeRecord& record);

}  // namespace talwick
