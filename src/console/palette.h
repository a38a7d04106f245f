// The colours of the program's screens by name, the one vocabulary of colours that the
// pictures, the dialogs and their tests draw and look with: the PC text palette's
// foregrounds on black, as Set colour takes them, and the few the pictures use on blue.
#pragma once

#include "console/screen.h"

namespace talwick {

inline constexpr Colour kBlack{0, false, 0};
inline constexpr Colour kBlue{1, false, 0};
inline constexpr Colour kGreen{2, false, 0};
inline constexpr Colour kCyan{3, false, 0};
inline constexpr Colour kRed{4, false, 0};
inline constexpr Colour kMagenta{5, false, 0};
inline constexpr Colour kBrown{6, false, 0};
inline constexpr Colour kLightGrey{7, false, 0};
inline constexpr Colour kDarkGrey{8, false, 0};
inline constexpr Colour kLightBlue{9, false, 0};
inline constexpr Colour kYellow{14, false, 0};
inline constexpr Colour kWhite{15, false, 0};

// `colour` on the background `back`, one of the first eight.
constexpr Colour On(Colour colour, Colour back) {
  colour.bg = back.fg;
  return colour;
}
constexpr Colour Blinking(Colour colour) {
  colour.blink = true;
  return colour;
}

inline constexpr Colour kBlinkingRed = Blinking(kRed);
inline constexpr Colour kLightGreyOnBlue = On(kLightGrey, kBlue);
inline constexpr Colour kLightBlueOnBlue = On(kLightBlue, kBlue);
inline constexpr Colour kWhiteOnBlue = On(kWhite, kBlue);

}  // namespace talwick
