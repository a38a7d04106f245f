#pragma once

#include "base/program.h"

namespace talwick {

void AddNodesDialog(Program& program);

}  // namespace talwick
