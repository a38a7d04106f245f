#pragma once

#include "base/program.h"

namespace talwick {

void EditNodeDialog(Program& program);

}  // namespace talwick
