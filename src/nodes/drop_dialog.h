/*
 * Declares DropNodeDialog, which borrows the caller's Program and returns nothing.
 */
#pragma once

#include "shell/program.h"

namespace talwick {

void DropNodeDialog(Program& program);

}  // namespace talwick
