// The FidoNet nodelist, as its standard defines it: which nodes it lists, and how.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace talwick {

// The CRC a nodelist's first line states: XMODEM's CRC-16 (polynomial 0x1021, start 0,
// no final XOR), taken a piece at a time.
class XmodemCrc {
 public:
  void Add(std::string_view bytes);
  uint16_t value() const { return value_; }

 private:
  uint16_t value_ = 0;
};

enum class FidoNodelistStatus {
  kListed,
  kPrivate,  // Pvt: no published number
  kHold,     // takes no mail for now
  kDown,     // not operational: send it nothing
};

// The numbers of a nodelist's entries: zone, net and node, as FidoNet numbers them.
inline constexpr uint32_t kLargestNodelistNumber = 32767;

// An entry of a known keyword whose number is none FidoNet gives.
struct FidoNodelistFault {
  size_t line = 0;  // counted from 1, the first line included
  std::string text;
  friend bool operator==(const FidoNodelistFault&, const FidoNodelistFault&) = default;
};

// The faults named one by one; the rest are counted.
inline constexpr size_t kNodelistFaultsNamed = 100;

struct FidoNodelistReading {
  // Where the file could not be opened or read, why; the rest is then what was read.
  std::string failure;
  // The CRC the first line states; nothing when it states none (or has no such form).
  std::optional<uint16_t> stated_crc;
  // The CRC of what follows the first line, up to an end-of-file byte 0x1A, every line
  // ended by CR LF whether the file ends it so or by LF alone.
  uint16_t crc = 0;
  // Of the wanted nodes (FidoNode keys), those the list has, each with its first entry's
  // status.
  std::unordered_map<uint64_t, FidoNodelistStatus> found;
  // Entries whose number is past kLargestNodelistNumber: none of them is a node, and the
  // entries after such a Zone, Region or Host line belong to no net until the next one.
  std::vector<FidoNodelistFault> faults{};
  size_t more_faults = 0;
};

// Reads a nodelist given in pieces; only the entries of `wanted` are kept (see
// ReadFidoNodelist).
class FidoNodelistReader {
 public:
  FidoNodelistReader(const std::unordered_set<uint64_t>& wanted, std::optional<uint32_t> own_zone);
  ~FidoNodelistReader();
  void Take(std::string_view piece);
  // After the last piece: what was read (`failure` empty).
  FidoNodelistReading Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Reads the nodelist a piece at a time; only the entries of `wanted` are kept, so what it
// takes is bounded by the wanted nodes, not by the file. Entries before the first Zone
// line are in `own_zone` (a segment of one net); lines of no known keyword or no number
// are passed over, and an entry numbered past 32767 is a fault (`faults`).
FidoNodelistReading ReadFidoNodelist(const std::filesystem::path& path,
                                     const std::unordered_set<uint64_t>& wanted,
                                     std::optional<uint32_t> own_zone);

}  // namespace talwick
