// What the benchmarks work on: generated node lists and a scratch directory.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "nodes/node_record.h"

namespace talwick::bench {

// The list sizes measured: empty, a typical hub, a large one and the largest possible.
inline constexpr int kListSizes[] = {0, 46, 1000, 32767};

inline constexpr std::string_view kSystemAddress = "1:234/56789";
inline constexpr std::string_view kBbsName = "The Benchmark Board";
// TALWICK.CFG of that system.
inline constexpr std::string_view kConfigText =
    "1:234/56789\r\nThe Benchmark Board\r\nSam Sysop\r\n";

// The terminal types whose bytes are measured, as TERM names them: xterm, the DEC
// terminals and ANSI without back colour erase or an alternate screen, the multiplexers
// with and without it, and rxvt, which has it but no ECH.
inline constexpr const char* kTerminalTypes[] = {"xterm",  "vt100",      "vt220", "ansi",
                                                 "screen", "screen-bce", "tmux",  "rxvt"};

// `count` distinct nodes with 11-character addresses such as "1:234/00056" and a mix of
// hold flags ("y", "Y", "n", "N", "x"), the same for the same count every time.
std::vector<NodeRecord> MakeNodes(int count);

// The NODE.DAT bytes of `nodes`.
std::string NodeFileBytes(const std::vector<NodeRecord>& nodes);

// A fresh directory under the temporary directory, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes `bytes` to `path` plainly (no flush); aborts the benchmark run on failure.
void WriteFileOrDie(const std::filesystem::path& path, std::string_view bytes);

}  // namespace talwick::bench
