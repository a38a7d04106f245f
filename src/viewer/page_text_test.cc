#include "viewer/page_text.h"

#include <gtest/gtest.h>

namespace talwick {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitTextLinesTest, CutsAtEveryLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"empty file", "", {}},
      {"CR LF ends", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF ends", "one\ntwo\n", {"one", "two"}},
      {"mixed ends", "one\r\ntwo\nthree\r\n", {"one", "two", "three"}},
      {"last line without an end", "one\r\ntwo", {"one", "two"}},
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"lone CR stays in the line", "a\rb\r\n", {"a\rb"}},
      {"CR at the very end without LF", "a\r", {"a\r"}},
      {"code page 437 bytes unchanged", "\xC9\xCD\xBB\r\n", {"\xC9\xCD\xBB"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitTextLines(c.bytes), c.lines) << c.name;
  }
}

TEST(FindTextTest, FindsLettersWithoutRegardToCase) {
  EXPECT_EQ(FindInLine("Send-to 2:250/1", "send-TO"), 0u);
  EXPECT_EQ(FindInLine("hold 2:250/1 hold", "HOLD", 1), 13u);
  EXPECT_EQ(FindInLine("Route-to", "route-to-x"), std::nullopt);
  EXPECT_EQ(FindInLine("anything", ""), std::nullopt);
  // Only ASCII letters fold: code page 437 bytes are compared as they are.
  EXPECT_EQ(FindInLine("\x80", "\x87"), std::nullopt);

  const Lines lines = {"Schedule A", "Send-to 1", "x", "Send-to 2"};
  EXPECT_EQ(FindLineWith(lines, "send-to", 0), 1u);
  EXPECT_EQ(FindLineWith(lines, "send-to", 1), 1u);
  EXPECT_EQ(FindLineWith(lines, "send-to", 2), 3u);
  EXPECT_EQ(FindLineWith(lines, "send-to", 4), std::nullopt);
  EXPECT_EQ(FindLineWith(lines, "Files-to", 0), std::nullopt);
}

}  // namespace
}  // namespace talwick
