// The PC text palette by name, as Set colour takes it.
#pragma once

namespace talwick {

inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;
// Added to a foreground, makes it blink.
inline constexpr int kBlink = 16;
inline constexpr int kBlinkingRed = kRed + kBlink;

}  // namespace talwick
