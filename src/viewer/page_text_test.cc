#include "viewer/page_text.h"

#include <gtest/gtest.h>

namespace talwick {
namespace {

TEST(FindTextTest, FindsLettersWithoutRegardToCase) {
  EXPECT_EQ(FindInLine("Send-to 2:250/1", "send-TO"), 0u);
  EXPECT_EQ(FindInLine("hold 2:250/1 hold", "HOLD", 1), 13u);
  EXPECT_EQ(FindInLine("Route-to", "route-to-x"), std::nullopt);
  EXPECT_EQ(FindInLine("anything", ""), std::nullopt);
  // Only ASCII letters fold: code page 437 bytes are compared as they are.
  EXPECT_EQ(FindInLine("\x80", "\x87"), std::nullopt);
}

TEST(ShownWidthTest, TabsGoToTheNextMultipleOfEight) {
  EXPECT_EQ(ShownWidth(""), 0u);
  EXPECT_EQ(ShownWidth("abc"), 3u);
  EXPECT_EQ(ShownWidth("\t"), 8u);
  EXPECT_EQ(ShownWidth("abcdefg\tx"), 9u);
  EXPECT_EQ(ShownWidth("abcdefgh\tx"), 17u);
}

}  // namespace
}  // namespace talwick
