// Fuzzes the line input rules with arbitrary typed lines.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/line_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  auto answer = talwick::ParseAnswer(line);
  if (answer && answer->size() > line.size()) __builtin_trap();
  return 0;
}
