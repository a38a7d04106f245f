/*
 * Feeds each case to a LineSplitter as two pieces, split at every offset, and compares the lines
 * with one expected list.
 */
#include "base/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talwick {
namespace {

// Cut at every place, the lines come out the same.
TEST(LineSplitterTest, SameLinesWhereverTheBytesAreCut) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A single CR goes, so "d\r\r\n" keeps its first; the last case loses its CR through Finish,
  // without any LF.
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"\n\r\n", {"", ""}},
      {"c\rd\r\r\n", {"c\rd\r"}},
      {"12345\r\n123456\r\n1234567\n", {"12345", "123456", "123456"}},  // limit 5: cut to 6
      {"12345\r", {"12345"}},
  };
  for (const Case& c : cases) {
    // The first and last cuts make one piece empty, which must add no line.
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      SCOPED_TRACE(c.bytes + " cut at " + std::to_string(cut));
      std::vector<std::string> lines;
      LineSplitter splitter(5, [&](std::string_view line) { lines.emplace_back(line); });
      splitter.Take(std::string_view(c.bytes).substr(0, cut));
      splitter.Take(std::string_view(c.bytes).substr(cut));
      splitter.Finish();
      EXPECT_EQ(lines, c.lines);
    }
  }
}

}  // namespace
}  // namespace talwick
