#include "shell/node_arguments.h"

#include <algorithm>
#include <vector>

#include "console/cp437.h"
#include "nodes/node_record.h"
#include "nodes/record_faults.h"

namespace talwick {
namespace {

// The blanks of Unicode other than the space (its White_Space characters that are not
// control codes, and the zero-width ones): at either end of an address they look like
// nothing, yet make it another node.
bool IsOtherBlank(char32_t code) {
  return code == 0x00A0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200B) || code == 0x2028 ||
         code == 0x2029 || code == 0x202F || code == 0x205F || code == 0x3000 || code == 0xFEFF;
}

// Whether valid UTF-8 `text` begins or ends with such a blank.
bool OtherBlankAtAnEnd(std::string_view text) {
  std::vector<char32_t> codes;
  while (!text.empty()) {
    char32_t code = static_cast<unsigned char>(text.front());
    int width = code < 0x80 ? 1 : Utf8Length(text, code);
    if (width <= 0) return false;
    codes.push_back(code);
    text.remove_prefix(static_cast<size_t>(width));
  }
  return !codes.empty() && (IsOtherBlank(codes.front()) || IsOtherBlank(codes.back()));
}

// `given` in code page 437, or nothing with `wrong` saying why: what every field of a
// node is checked for, `name` being ADDRESS or FLAGS. `use` kStored: a PC glyph of a
// control code names a record already stored so, as --list prints it.
std::optional<std::string> ToStored(std::string_view name, std::string_view given, AddressUse use,
                                    const LocaleText& locale, std::string& wrong) {
  if (!locale.Readable(given)) {
    wrong = std::string(name) + " is not valid " + locale.Name() + ", the locale's character set";
    return std::nullopt;
  }
  // Neither a control character nor a PC glyph of one (the note is byte 13): the route
  // file would carry it as a code, a terminal would act on it.
  std::optional<std::string> cp437 = locale.ToCp437(given);
  bool glyph = use == AddressUse::kNew && cp437 && HasControlByte(*cp437);
  if (locale.HoldsControl(given) || glyph) {
    wrong = std::string(name) + " holds a control character: " + std::string(given);
    return std::nullopt;
  }
  if (!cp437) {
    wrong = std::string(name) + " has a character code page 437 lacks: " + std::string(given);
    return std::nullopt;
  }
  return cp437;
}

// The address in code page 437, as the list stores it; nothing, and what is wrong with
// it in `wrong`, when no record could hold it whole.
std::optional<std::string> ConvertAddress(std::string_view given, AddressUse use,
                                          const LocaleText& locale, std::string& wrong) {
  std::string_view address = WithoutBlanksAround(given);
  if (address.empty()) {
    wrong = "ADDRESS is empty";
    return std::nullopt;
  }
  std::optional<std::string> cp437 = ToStored("ADDRESS", address, use, locale, wrong);
  if (!cp437) return std::nullopt;
  if (cp437->size() > static_cast<size_t>(kAddressWidth)) {
    wrong = "ADDRESS is longer than 16 characters: " + std::string(address);
    return std::nullopt;
  }
  if (use == AddressUse::kStored) return cp437;
  std::optional<std::string> fault = AddressFault(*cp437);
  if (!fault && locale.Bytes() == TextBytes::kUtf8 && OtherBlankAtAnEnd(address)) {
    fault = "begins or ends with a blank other than the space";
  }
  if (fault) {
    wrong = "ADDRESS " + *fault + ": " + std::string(address);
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
                                                  AddressUse use, const LocaleText& locale,
                                                  std::string& wrong) {
  NodeArguments arguments;
  std::optional<std::string> stored = ConvertAddress(address, use, locale, wrong);
  if (!stored) return std::nullopt;
  arguments.address = *stored;
  if (!flags) return arguments;
  std::optional<std::string> stored_flags =
      ToStored("FLAGS", *flags, AddressUse::kNew, locale, wrong);
  if (!stored_flags) return std::nullopt;
  if (stored_flags->size() != arguments.flags.size()) {
    wrong = "FLAGS must be four characters, one for each of schedules A to D, not " +
            std::to_string(stored_flags->size()) + ": " + std::string(*flags);
    return std::nullopt;
  }
  std::copy(stored_flags->begin(), stored_flags->end(), arguments.flags.begin());
  return arguments;
}

}  // namespace talwick
