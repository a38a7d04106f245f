// The View command: writes RUNIT.BAT and runs the viewer on the route file.
#pragma once

#include "base/program.h"

namespace talwick {

void ViewRouteFile(Program& program);

}  // namespace talwick
