// The end-to-end tests run under the guard against changes outside their directories.
#include "base/outside_guard_test_support.h"

namespace {

::testing::Environment* const guard =
    ::testing::AddGlobalTestEnvironment(new talwick::OutsideGuard);

}  // namespace
