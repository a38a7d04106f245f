// The View command: writes RUNIT.BAT and runs the viewer on the route file.
#pragma once

#include <string>
#include <string_view>

#include "base/program.h"

namespace talwick {

void ViewRouteFile(Program& program);

// The absolute entries of a PATH, in order: what the viewer is searched in. Relative and
// empty ones (".", "bin", a trailing ":") would search the node directory.
std::string AbsolutePathEntries(std::string_view path);

}  // namespace talwick
