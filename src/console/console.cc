#include "console/console.h"

#include <stdexcept>

namespace talwick {

void ClearScreen(Console&) {}
void PlaceCursor(Console&, int, int) {}
void SetColour(Console&, int, int) {}
void WriteText(Console&, std::string_view, bool) {}
void WritePicture(Console& c, std::string_view p) { InterpretPicture(c.screen, c.picture, p); }
std::string ReadAnswer(Console&, std::string_view) { throw TerminalLost("not built yet"); }
void WaitForKey(Console&) {}
void Pause(Console&, int) {}
void Present(Console&) {}

}  // namespace talwick
