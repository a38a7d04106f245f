// Fuzzes the nodelist reader: any bytes as a FidoNet nodelist, cut into pieces anywhere,
// against wanted nodes taken from the bytes' own addresses. It keeps only wanted nodes,
// and the pieces' cut changes nothing it reads, its faults included.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "nodes/fido_address.h"
#include "nodes/fido_nodelist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace talwick;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::unordered_set<uint64_t> wanted;
  for (size_t at = 0; at < bytes.size(); at += 7) {
    if (auto node = ParseFidoAddress(bytes.substr(at, 16), 1)) wanted.insert(node->Key());
  }
  for (uint32_t node = 0; node < 8; ++node) wanted.insert(FidoNode{1, 1, node}.Key());

  FidoNodelistReader whole(wanted, 1);
  whole.Take(bytes);
  FidoNodelistReading once = whole.Finish();
  FidoNodelistReader cut(wanted, 1);
  size_t split = size == 0 ? 0 : data[0] % (size + 1);
  for (size_t at = 0; at < size; at += split + 1) cut.Take(bytes.substr(at, split + 1));
  FidoNodelistReading pieces = cut.Finish();

  for (const auto& [key, status] : once.found) {
    if (!wanted.contains(key)) __builtin_trap();
  }
  if (once.found != pieces.found || once.crc != pieces.crc ||
      once.stated_crc != pieces.stated_crc || once.faults != pieces.faults ||
      once.more_faults != pieces.more_faults)
    __builtin_trap();
  return 0;
}
