// One screen of the viewer, drawn into cells for the console's renderer.
#pragma once

#include "console/screen.h"
#include "viewer/pager_state.h"
#include "viewer/text_file.h"

namespace talwick {

inline constexpr Colour kTextColour{7, false, 0};
// The status line and the hits of the last search: black on light grey.
inline constexpr Colour kMarkedColour{0, false, 7};

// Fills `screen` (as large as the terminal) with the lines shown, tabs expanded and hits
// marked, and the status line; the cursor stands after the status text while a search is
// typed, and anywhere otherwise.
void DrawPager(const PagerState& state, TextFile& file, Screen& screen);

}  // namespace talwick
