#include "shell/node_arguments.h"

#include <algorithm>

namespace talwick {

std::optional<NodeArguments> ConvertNodeArguments(std::string_view address,
                                                  const std::optional<std::string_view>& flags,
                                                  const LocaleText& locale, std::string& wrong) {
  NodeArguments arguments;
  std::optional<std::string> stored = locale.ToCp437(address);
  if (!stored) {
    wrong = "ADDRESS has a character code page 437 lacks: " + std::string(address);
    return std::nullopt;
  }
  arguments.address = *stored;
  if (!flags) return arguments;
  std::optional<std::string> stored_flags = locale.ToCp437(*flags);
  if (!stored_flags || stored_flags->size() != arguments.flags.size()) {
    wrong =
        "FLAGS must be four characters, one for each of schedules A to D: " + std::string(*flags);
    return std::nullopt;
  }
  std::copy(stored_flags->begin(), stored_flags->end(), arguments.flags.begin());
  return arguments;
}

}  // namespace talwick
