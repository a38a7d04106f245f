// The supplied viewer: a full-screen pager over ROUTE.FD.
#pragma once

namespace talwick {

// Shows ROUTE.FD of the current directory on the terminal; the exit status.
int RunPager(int in_fd, int out_fd);

}  // namespace talwick
