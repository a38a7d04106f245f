/*
 * Four functions without parameters, each returning an empty string.
 */
#include "console/screens.h"

#include <stdexcept>

namespace talwick {

std::string SCR1() { return {}; }
std::string SCR3() { return {}; }
std::string SCR4() { return {}; }
std::string SCR5() { return {}; }

}  // namespace talwick
