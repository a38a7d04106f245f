/*
 * Parses an address from left to right: each Take helper removes what it recognises from the front
 * of the view, and the parser accepts only if nothing is left over.
 */
#include "nodes/fido_address.h"

namespace talwick {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a number at the start of `text`, taking it off; nothing without a digit or past
// kLargestFidoNumber.
std::optional<uint32_t> TakeNumber(std::string_view& text) {
  size_t n = 0;
  uint32_t value = 0;
  while (n < text.size() && IsDigit(text[n])) {
    value = value * 10 + static_cast<uint32_t>(text[n] - '0');
    // Checked at every digit, so value is at most 65535 before it is multiplied and cannot
    // overflow, however many digits follow.
    if (value > kLargestFidoNumber) return std::nullopt;
    ++n;
  }
  if (n == 0) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

bool TakeChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

bool IsDomain(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !IsDigit(c) && c != '-' && c != '_' && c != '.') return false;
  }
  return true;
}

}  // namespace

// The first number is a zone or a net depending on whether a colon follows: with own zone 7,
// "234/6" gives 7:234/6.
std::optional<FidoNode> ParseFidoAddress(std::string_view text, std::optional<uint32_t> own_zone) {
  FidoNode node;
  std::optional<uint32_t> first = TakeNumber(text);
  if (!first) return std::nullopt;
  if (TakeChar(text, ':')) {
    std::optional<uint32_t> net = TakeNumber(text);
    if (!net) return std::nullopt;
    node.zone = *first;
    node.net = *net;
  } else {
    if (!own_zone) return std::nullopt;
    node.zone = *own_zone;
    node.net = *first;
  }
  if (!TakeChar(text, '/')) return std::nullopt;
  std::optional<uint32_t> number = TakeNumber(text);
  if (!number) return std::nullopt;
  node.node = *number;
  // The point is checked and then dropped, so "2:3/4.5" gives the same node as "2:3/4".
  if (TakeChar(text, '.') && !TakeNumber(text)) return std::nullopt;
  if (TakeChar(text, '@')) return IsDomain(text) ? std::optional<FidoNode>(node) : std::nullopt;
  return text.empty() ? std::optional<FidoNode>(node) : std::nullopt;
}

}  // namespace talwick
