/*
 * Checks addresses and whole records, giving the first fault found as words that a message can go
 * on with.
 */
#include "nodes/record_faults.h"

namespace talwick {
namespace {

constexpr char kNoBreakSpace = '\xFF';

}  // namespace

std::optional<std::string> AddressFault(std::string_view cp437) {
  if (HasControlByte(cp437)) return "holds a control character";
  if (cp437.starts_with('#')) return "begins with #, which --import reads as a comment";
  // front() and back() need at least one character, so the empty test has to come first.
  if (!cp437.empty() && (cp437.front() == kNoBreakSpace || cp437.back() == kNoBreakSpace)) {
    return "begins or ends with a blank other than the space";
  }
  return std::nullopt;
}

std::optional<std::string> RecordFault(const NodeRecord& record) {
  std::string address = TrimmedAddress(record);
  const std::string flags{record.holdA, record.holdB, record.holdC, record.holdD};
  if (HasControlByte(flags)) return "flags hold a control character";
  // Tested here because AddressFault expects the blanks around an address to be gone, and
  // TrimmedAddress drops only the trailing ones.
  if (address.starts_with(' ')) return "address begins with a blank, which --import drops";
  if (std::optional<std::string> fault = AddressFault(address)) return "address " + *fault;
  return std::nullopt;
}

}  // namespace talwick
