// One node of the node list, exactly as NODE.DAT stores it: 20 bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace talwick {

inline constexpr int kNodeRecordSize = 20;
inline constexpr int kAddressWidth = 16;

struct NodeRecord {
  // Left-aligned, filled with blanks on the right.
  std::array<char, kAddressWidth> address = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                             ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  // Hold flags for schedules A-D: "N" or "n" is not held, anything else held.
  char holdA = ' ';
  char holdB = ' ';
  char holdC = ' ';
  char holdD = ' ';
  friend bool operator==(const NodeRecord&, const NodeRecord&) = default;
};

// Stores `text` as the address: filled with blanks, or cut to 16 characters.
void SetAddress(NodeRecord& record, std::string_view text);
// The address without its trailing blanks.
std::string TrimmedAddress(const NodeRecord& record);
// What a record stores of `text` and gives back: the first 16 characters, without
// trailing blanks. The duplicate checks compare this, so that an address cut to the
// same stored one is found.
std::string StoredAddress(std::string_view text);
// The 20 bytes of the record, and back.
std::string RecordBytes(const NodeRecord& record);
NodeRecord RecordFromBytes(std::string_view bytes);  // missing bytes read as blanks

}  // namespace talwick
