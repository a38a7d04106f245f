/*
 * EditNodeDialog returns at once and leaves its Program as it was.
 */
#include "nodes/edit_dialog.h"

#include <stdexcept>

namespace talwick {

void EditNodeDialog(Program&) {}

}  // namespace talwick
