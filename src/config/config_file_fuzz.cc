// Fuzzes the configuration reader: any bytes as TALWICK.CFG. At most three values, none
// with a line end in it or a blank at its end, and what the set-up dialog would write of
// them reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace talwick;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> values = ConfigurationValues(bytes);
  if (values.size() > 3) __builtin_trap();
  std::size_t total = 0;
  for (const std::string& value : values) {
    if (value.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    if (!value.empty() && value.back() == ' ') __builtin_trap();
    total += value.size();
  }
  if (total > size) __builtin_trap();

  std::string written;
  for (const std::string& value : values) written += value + "\r\n";
  if (ConfigurationValues(written) != values) __builtin_trap();
  return 0;
}
