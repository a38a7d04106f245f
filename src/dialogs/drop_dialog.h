#pragma once

#include "base/program.h"

namespace talwick {

void DropNodeDialog(Program& program);

}  // namespace talwick
