/*
 * Declares EditNodeDialog, which borrows the caller's Program and returns nothing.
 */
#pragma once

#include "shell/program.h"

namespace talwick {

void EditNodeDialog(Program& program);

}  // namespace talwick
