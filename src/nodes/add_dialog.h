/*
 * Declares AddNodesDialog, which borrows the caller's Program and returns nothing.
 */
#pragma once

#include "shell/program.h"

namespace talwick {

void AddNodesDialog(Program& program);

}  // namespace talwick
