#include "shell/error_trap.h"

#include <stdexcept>

namespace talwick {

void ErrorTrap(Program&) {}

}  // namespace talwick
