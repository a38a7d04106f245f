/*
 * Walks the stream byte by byte, drawing characters in the current rendition and handing each ESC
 * to the sequence parser. The rendition and any unfinished sequence live in PictureState, so a
 * caller that splits a stream must pass the same state to every write.
 */
#include "pictures/picture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace talwick {
namespace {

constexpr char kEsc = 27;

void ApplyRendition(PictureState& state, const std::vector<int>& params) {
  if (params.empty()) {
    state = PictureState{};
    return;
  }
  for (int p : params) {
    if (p == 0) {
      state.fg = 7;
      state.bright = false;
      state.bg = 0;
    } else if (p == 1) {
      state.bright = true;
    } else if (p >= 30 && p <= 37) {
      // The PC palette swaps red and blue: 34 gives 4, which becomes 1.
      state.fg = OtherColourOrder(p - 30);
    } else if (p >= 40 && p <= 47) {
      state.bg = OtherColourOrder(p - 40);
    }
  }
}

// Handles one complete sequence "ESC [ params final"; returns false if `seq` is not complete yet.
// `consumed` receives how many bytes the sequence took.
bool ApplySequence(Screen& screen, PictureState& state, std::string_view seq, size_t& consumed) {
  if (seq.size() < 2) return false;
  if (seq[1] != '[') {
    consumed = 2;  // ESC followed by anything else: dropped
    return true;
  }
  std::vector<int> params;
  long value = -1;
  for (size_t i = 2; i < seq.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(seq[i]);
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      // Capped at every digit, so a long run of digits cannot overflow.
      if (value > 9999) value = 9999;
    } else if (c == ';') {
      params.push_back(value < 0 ? 0 : static_cast<int>(value));
      value = -1;
    } else {
      // An omitted number counts as 0 once there is a semicolon, so "1;" gives 1 and 0, while no
      // parameters at all leave the list empty.
      if (value >= 0 || !params.empty()) params.push_back(value < 0 ? 0 : static_cast<int>(value));
      consumed = i + 1;
      if (c == 'm') {
        ApplyRendition(state, params);
      } else if (c == 'C') {
        screen.CursorForward(params.empty() ? 1 : std::max(params[0], 1));
      }
      return true;
    }
  }
  return false;
}

}  // namespace

Colour PictureState::colour() const {
  // Brightness is the palette's upper half: bright 6 becomes 14.
  return Colour{static_cast<std::uint8_t>(fg + (bright ? 8 : 0)), false,
                static_cast<std::uint8_t>(bg)};
}

void InterpretPicture(Screen& screen, PictureState& state, std::string_view bytes) {
  std::string joined;
  if (!state.pending.empty()) {
    joined = state.pending;
    joined.append(bytes);
    // The view now points into joined, a separate copy, so clearing pending does not disturb it.
    bytes = joined;
    state.pending.clear();
  }
  size_t i = 0;
  while (i < bytes.size()) {
    char c = bytes[i];
    if (c == kEsc) {
      size_t consumed = 0;
      if (!ApplySequence(screen, state, bytes.substr(i), consumed)) {
        // An unfinished tail of up to 63 bytes waits for the next write; a longer one is dropped,
        // which bounds pending.
        if (bytes.size() - i < 64) state.pending.assign(bytes.substr(i));
        return;
      }
      i += consumed;
      continue;
    }
    if (c == '\r') {
      screen.CarriageReturn();
    } else if (c == '\n') {
      screen.LineFeed();
    } else {
      screen.Put(static_cast<std::uint8_t>(c), state.colour());
    }
    ++i;
  }
}

void WritePicture(Console& console, std::string_view picture) {
  PictureState state;
  InterpretPicture(console.screen, state, picture);
}

}  // namespace talwick
