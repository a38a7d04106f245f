/*
 * Turns the key presses the console's decoder makes into the viewer's own keys. Feed, Flush and
 * Read differ only in how they drive the one decoder they share; the presses then go through the
 * same translation, one key for each, in order. A sequence cut between two calls waits in the
 * decoder for the next.
 */
#include "viewer/pager_keys.h"

namespace talwick {
namespace {

using Kind = PagerKey::Kind;

constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kCtrlL = 0x0C;

Kind OtherKind(OtherKey other) {
  switch (other) {
    case OtherKey::kUp:
      return Kind::kUp;
    case OtherKey::kDown:
      return Kind::kDown;
    case OtherKey::kLeft:
      return Kind::kLeft;
    case OtherKey::kRight:
      return Kind::kRight;
    case OtherKey::kHome:
      return Kind::kHome;
    case OtherKey::kEnd:
      return Kind::kEnd;
    case OtherKey::kPageUp:
      return Kind::kPageUp;
    case OtherKey::kPageDown:
      return Kind::kPageDown;
    case OtherKey::kControl:
      return Kind::kControl;
    case OtherKey::kAlt:
      return Kind::kAlt;
    case OtherKey::kUnnamed:
      break;
  }
  return Kind::kOther;
}

void Translate(const std::vector<KeyPress>& presses, std::vector<PagerKey>& keys) {
  // Appends only: keys already in the caller's vector stay in front.
  for (const KeyPress& press : presses) keys.push_back(PagerKeyOf(press));
}

}  // namespace

PagerKey PagerKeyOf(const KeyPress& press) {
  switch (press.key.kind) {
    case Key::Kind::kCharacter:
      return {Kind::kCharacter, press.key.ch};
    case Key::Kind::kEnter:
      return {Kind::kEnter, 0};
    case Key::Kind::kBackspace:
      return {Kind::kBackspace, 0};
    case Key::Kind::kTab:
      // Tab has no kind of its own, so it goes as a control key with byte 0x09.
      return {Kind::kControl, '\t'};
    case Key::Kind::kEscape:
      return {Kind::kEscape, 0};
    case Key::Kind::kRefused:
      return {Kind::kOther, 0};
    case Key::Kind::kOther:
      break;
  }
  // Tested before OtherKind, which would make this a plain kControl that no longer cancels a typed
  // search.
  if (press.other == OtherKey::kControl && press.code == kCtrlC) return {Kind::kInterrupt, 0};
  if (press.other == OtherKey::kControl && press.code == kCtrlL) return {Kind::kRedraw, 0};
  Kind kind = OtherKind(press.other);
  // Other kinds get 0, since == compares `ch` too: ESC v gives {kAlt, 'v'}, Up gives {kUp, 0}.
  bool has_byte = kind == Kind::kControl || kind == Kind::kAlt;
  return {kind, has_byte ? press.code : std::uint8_t{0}};
}

void PagerKeyReader::Feed(std::string_view bytes, std::vector<PagerKey>& keys) {
  std::vector<KeyPress> presses;
  decoder_.Feed(bytes, presses);
  Translate(presses, keys);
}

void PagerKeyReader::Flush(std::vector<PagerKey>& keys) {
  std::vector<KeyPress> presses;
  decoder_.Flush(presses);
  Translate(presses, keys);
}

bool PagerKeyReader::Read(Terminal& terminal, int timeout_ms, std::vector<PagerKey>& keys) {
  std::vector<KeyPress> presses;
  // True does not promise a key: a first read of ESC alone adds none.
  bool read = ReadKeys(terminal, decoder_, timeout_ms, presses);
  Translate(presses, keys);
  return read;
}

}  // namespace talwick
