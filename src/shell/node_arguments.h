// The address and hold flags a script gives for a node, checked and turned into the code
// page 437 bytes the list stores: for --add, --drop, --edit and each line of --import.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/locale_text.h"
#include "nodes/node_changes.h"

namespace talwick {

struct NodeArguments {
  std::string address;
  HoldFlags flags{};
};

// `flags` is left out for --drop. Nothing, with `wrong` saying why, when they do not fit.
std::optional<NodeArguments> ConvertNodeArguments(std::string_view address,
                                                  const std::optional<std::string_view>& flags,
                                                  const LocaleText& locale, std::string& wrong);

}  // namespace talwick
