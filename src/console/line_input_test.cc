/*
 * Runs a table of typed lines through ParseAnswer and compares each result with the expected
 * answer, nullopt standing for a refused line.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

namespace talwick {
namespace {

struct Case {
  const char* typed;
  std::optional<std::string> answer;
};

TEST(ParseAnswerTest, LineInputRules) {
  // Blanks alone give an empty answer, which is not a refusal. A tab is dropped at the start but
  // refused after a closing quote.
  const Case cases[] = {
      {"", ""},
      {"     ", ""},
      {"A", "A"},
      {"  \t a b  ", "a b"},
      {"\"  a, b  \"", "  a, b  "},
      {"\"quoted\"   ", "quoted"},
      {"\"open to the end ", "open to the end "},
      {"a,b", std::nullopt},
      {",", std::nullopt},
      {"\"a\"b", std::nullopt},
      {"\"a\" ,", std::nullopt},
      {"\"a\"\t", std::nullopt},
      {"ab\"c", "ab\"c"},
      {"\xdb\xb0 ", "\xdb\xb0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseAnswer(c.typed), c.answer) << "typed: [" << c.typed << "]";
  }
}

}  // namespace
}  // namespace talwick
