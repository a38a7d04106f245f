// The set-up dialog: the three configuration texts and the first nodes.
#pragma once

#include "shell/program.h"

namespace talwick {

void SetUpDialog(Program& program);

}  // namespace talwick
