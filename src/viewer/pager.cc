#include "viewer/pager.h"

#include <stdexcept>

namespace talwick {

int RunPager(int, int) { return 0; }

}  // namespace talwick
