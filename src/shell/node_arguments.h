// The address and hold flags a script gives for a node, checked and turned into the code
// page 437 bytes the list stores: for --add, --drop, --edit and each line of --import.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nodes/node_changes.h"
#include "shell/locale_text.h"

namespace talwick {

struct NodeArguments {
  std::string address;
  HoldFlags flags{};
};

// The address as the add dialog reads one: blanks around it dropped.
std::string_view WithoutBlanksAround(std::string_view given);

// What the address is for: a node to add is held to what --list and --import carry over
// as it is (no leading "#", no blank of another kind at an end); one to find is not, so
// that a record stored so by the dialogs can still be dropped or edited.
enum class AddressUse { kNew, kStored };

// `flags` is left out for --drop. Nothing, with `wrong` saying why, when no record could
// hold them whole.
std::optional<NodeArguments> ConvertNodeArguments(std::string_view address,
                                                  const std::optional<std::string_view>& flags,
                                                  AddressUse use, const LocaleText& locale,
                                                  std::string& wrong);

}  // namespace talwick
