/*
 * Returns at once and leaves the program it is given untouched.
 */
#include "config/setup_dialog.h"

#include <stdexcept>

namespace talwick {

void SetUpDialog(Program&) {}

}  // namespace talwick
