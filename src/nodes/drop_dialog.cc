/*
 * DropNodeDialog returns at once and leaves its Program as it was.
 */
#include "nodes/drop_dialog.h"

#include <stdexcept>

namespace talwick {

void DropNodeDialog(Program&) {}

}  // namespace talwick
