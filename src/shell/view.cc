#include "shell/view.h"

#include <stdexcept>

namespace talwick {

void ViewRouteFile(Program&) {}

}  // namespace talwick
