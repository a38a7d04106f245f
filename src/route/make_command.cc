#include "route/make_command.h"

#include <stdexcept>

namespace talwick {

void MakeRouteFile(Program&) {}
void BackupRouteFile(Program&) {}
void RefreshRouteFile(Program&) {}

}  // namespace talwick
