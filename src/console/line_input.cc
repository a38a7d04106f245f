#include "console/line_input.h"

#include <stdexcept>

namespace talwick {

std::optional<std::string> ParseAnswer(std::string_view) { return {}; }

}  // namespace talwick
