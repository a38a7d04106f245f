// One whole screen of the viewer as the bytes a terminal is sent.
#pragma once

#include <string>

#include "console/charset.h"
#include "viewer/pager_state.h"

namespace talwick {

// Every text row and the status line, each written over in full, so a frame needs
// nothing from the one before it. Code page 437 goes out as UTF-8 or as it is, per
// `charset`; hits of the last search stand in reverse video.
std::string RenderPagerFrame(const PagerState& state, Charset charset);

}  // namespace talwick
