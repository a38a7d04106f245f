#include "shell/node_arguments.h"

#include <algorithm>

#include "nodes/node_record.h"

namespace talwick {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return IsControl(c); });
}

// The address in code page 437, as the list stores it; nothing, and what is wrong with
// it in `wrong`, when no record could hold it whole.
std::optional<std::string> ConvertAddress(std::string_view given, const LocaleText& locale,
                                          std::string& wrong) {
  std::string_view address = WithoutBlanksAround(given);
  if (address.empty()) {
    wrong = "ADDRESS is empty";
    return std::nullopt;
  }
  // Not echoed: the control character would act on the terminal that shows the message.
  if (HasControl(address)) {
    wrong = "ADDRESS holds a control character";
    return std::nullopt;
  }
  std::optional<std::string> cp437 = locale.ToCp437(address);
  if (!cp437) {
    wrong = "ADDRESS has a character code page 437 lacks: " + std::string(address);
    return std::nullopt;
  }
  if (cp437->size() > static_cast<size_t>(kAddressWidth)) {
    wrong = "ADDRESS is longer than 16 characters: " + std::string(address);
    return std::nullopt;
  }
  // A PC glyph such as the note (byte 13) would go into the route file as a control code.
  if (HasControl(*cp437)) {
    wrong = "ADDRESS holds a control character: " + std::string(address);
    return std::nullopt;
  }
  return cp437;
}

}  // namespace

std::string_view WithoutBlanksAround(std::string_view given) {
  size_t first = given.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return given.substr(first, given.find_last_not_of(' ') + 1 - first);
}

std::optional<NodeArguments> ConvertNodeArguments(std::string_view address,
                                                  const std::optional<std::string_view>& flags,
                                                  const LocaleText& locale, std::string& wrong) {
  NodeArguments arguments;
  std::optional<std::string> stored = ConvertAddress(address, locale, wrong);
  if (!stored) return std::nullopt;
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
