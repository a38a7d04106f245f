/*
 * Converts between the fixed 20-byte record and plain strings, with blanks standing in for
 * whatever the text or the bytes lack.
 */
#include "nodes/node_record.h"

#include <algorithm>

namespace talwick {

void SetAddress(NodeRecord& record, std::string_view text) {
  record.address.fill(' ');
  // Copies over the blanks just filled in, so "1:1/1" leaves 11 of them after it and a longer text
  // loses everything past its 16th character.
  std::copy_n(text.begin(), std::min<size_t>(text.size(), kAddressWidth), record.address.begin());
}

std::string TrimmedAddress(const NodeRecord& record) {
  std::string_view text(record.address.data(), record.address.size());
  size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

std::string StoredAddress(std::string_view text) {
  NodeRecord record;
  SetAddress(record, text);
  return TrimmedAddress(record);
}

std::string RecordBytes(const NodeRecord& record) {
  std::string bytes(record.address.data(), record.address.size());
  bytes += record.holdA;
  bytes += record.holdB;
  bytes += record.holdC;
  bytes += record.holdD;
  return bytes;
}

NodeRecord RecordFromBytes(std::string_view bytes) {
  // substr only cuts, so resize must fill: the fixed positions 16 to 19 below then exist even for
  // empty input.
  std::string full(bytes.substr(0, kNodeRecordSize));
  full.resize(kNodeRecordSize, ' ');
  NodeRecord record;
  std::copy_n(full.begin(), kAddressWidth, record.address.begin());
  record.holdA = full[16];
  record.holdB = full[17];
  record.holdC = full[18];
  record.holdD = full[19];
  return record;
}

}  // namespace talwick
