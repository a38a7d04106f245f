#include "shell/menu.h"

#include <stdexcept>

namespace talwick {

int RunProgram(Program&, std::string_view) { return 0; }
bool MenuPass(Program&) { return false; }
void EndOfProgram(Program&) {}

}  // namespace talwick
