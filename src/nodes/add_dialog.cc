/*
 * AddNodesDialog returns at once and leaves its Program as it was.
 */
#include "nodes/add_dialog.h"

#include <stdexcept>

namespace talwick {

void AddNodesDialog(Program&) {}

}  // namespace talwick
