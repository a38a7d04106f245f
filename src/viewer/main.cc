// VIEWIT.EXE: shows the route file of the current directory. Its argument is ignored.
#include "viewer/pager.h"

int main() { return talwick::RunPager(0, 1); }
