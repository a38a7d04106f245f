// FidoNet addresses as the node list's entries are judged by them: zone:net/node, with an
// optional .point and @domain.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace talwick {

// A node of FidoNet; a point is judged by the node it belongs to.
struct FidoNode {
  uint32_t zone = 0, net = 0, node = 0;
  // One number for all three, for looking nodes up.
  uint64_t Key() const { return (uint64_t{zone} << 32) | (uint64_t{net} << 16) | node; }
  friend bool operator==(const FidoNode&, const FidoNode&) = default;
};

// The largest zone, net, node or point number: FidoNet's numbers are 16 bits.
inline constexpr uint32_t kLargestFidoNumber = 65535;

// The node of `text`: zone:net/node, or net/node in `own_zone`, either followed by an
// optional .point and an optional @domain (letters, digits, "-", "_" and "."). Nothing
// when the text has any other form, a number is larger than kLargestFidoNumber, or
// net/node is given without a zone of the system's own.
std::optional<FidoNode> ParseFidoAddress(std::string_view text, std::optional<uint32_t> own_zone);

}  // namespace talwick
