// The set-up dialog: the three configuration texts and the first nodes.
#pragma once

#include "base/program.h"

namespace talwick {

void SetUpDialog(Program& program);

}  // namespace talwick
