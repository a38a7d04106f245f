#include "nodes/record_faults.h"

#include <algorithm>

namespace talwick {
namespace {

constexpr char kNoBreakSpace = '\xFF';

}  // namespace

bool IsControlByte(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

bool HasControlByte(std::string_view cp437) {
  return std::any_of(cp437.begin(), cp437.end(), IsControlByte);
}

std::optional<std::string> AddressFault(std::string_view cp437) {
  if (HasControlByte(cp437)) return "holds a control character";
  if (cp437.starts_with('#')) return "begins with #, which --import reads as a comment";
  if (!cp437.empty() && (cp437.front() == kNoBreakSpace || cp437.back() == kNoBreakSpace)) {
    return "begins or ends with a blank other than the space";
  }
  return std::nullopt;
}

std::optional<std::string> RecordFault(const NodeRecord& record) {
  std::string address = TrimmedAddress(record);
  const std::string flags{record.holdA, record.holdB, record.holdC, record.holdD};
  if (HasControlByte(flags)) return "flags hold a control character";
  if (address.starts_with(' ')) return "address begins with a blank, which --import drops";
  if (std::optional<std::string> fault = AddressFault(address)) return "address " + *fault;
  return std::nullopt;
}

}  // namespace talwick
