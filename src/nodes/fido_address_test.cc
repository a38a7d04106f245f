/*
 * Checks ParseFidoAddress against a table of accepted and refused texts, comparing the whole
 * optional result.
 */
#include "nodes/fido_address.h"

#include <gtest/gtest.h>

namespace talwick {
namespace {

TEST(FidoAddressTest, ReadsTheFormsOfAnAddressAndNothingElse) {
  struct Case {
    std::string_view text;
    std::optional<FidoNode> node;
  };
  // The limit is tried from both sides: 65535 passes in every position, 65536 does not.
  const Case cases[] = {
      {"1:234/5", FidoNode{1, 234, 5}},
      {"2:3/4.5", FidoNode{2, 3, 4}},
      {"2:3/4@fidonet", FidoNode{2, 3, 4}},
      {"2:3/4.5@fido-net_2.org", FidoNode{2, 3, 4}},
      {"234/6", FidoNode{7, 234, 6}},  // in the system's zone
      {"65535:65535/65535.65535", FidoNode{65535, 65535, 65535}},
      {"65536:1/1", std::nullopt},
      {"1:234", std::nullopt},
      {"1:234/", std::nullopt},
      {"1:/5", std::nullopt},
      {"1:234/5.", std::nullopt},
      {"1:234/5@", std::nullopt},
      {"1:234/5@fido net", std::nullopt},
      {"1:234/5x", std::nullopt},
      {" 1:234/5", std::nullopt},
      {"-1:2/3", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    // Own zone 7 is given every time, so the addresses that name a zone also show that theirs
    // wins.
    EXPECT_EQ(ParseFidoAddress(c.text, 7), c.node) << c.text;
  }
  // The same text that passes above fails without an own zone.
  EXPECT_EQ(ParseFidoAddress("234/6", std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace talwick
