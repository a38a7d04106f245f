// Fuzzes the key decoder and the answer it feeds: bytes in any split, either charset.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/fake_terminal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace talwick;
  if (size == 0) return 0;
  Charset charset = (data[0] & 1) ? Charset::kCp437 : Charset::kUtf8;
  FakeTerminal terminal;
  // The rest is typed in pieces whose lengths the first byte chooses.
  std::size_t piece = 1 + (data[0] >> 1) % 7;
  for (std::size_t at = 1; at < size; at += piece) {
    terminal.Type(
        std::string(reinterpret_cast<const char*>(data) + at, std::min(piece, size - at)));
  }
  Console console(terminal, charset);
  try {
    for (;;) {
      std::string answer = ReadAnswer(console, "? ");
      if (answer.size() > 255) __builtin_trap();
    }
  } catch (const TerminalLost&) {
  }
  return 0;
}
