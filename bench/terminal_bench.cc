// Bytes the program sends the terminal, through the real renderer into a FakeTerminal
// whose output is counted: the real menu pass's first draw, its unchanged redraw and one
// typed character; and each screen of each dialog, drawn with the console calls its
// dialog makes up to the moment it waits for the first answer on that screen.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "base/program.h"
#include "console/console.h"
#include "console/fake_terminal.h"
#include "console/screens.h"
#include "fixtures.h"
#include "shell/menu.h"

namespace talwick::bench {
namespace {

// Notes how many bytes had been sent at each read: what the sysop had on screen each
// time the program stopped to wait for a key.
class FrameCountingTerminal : public FakeTerminal {
 public:
  std::string Read(int timeout_ms) override {
    reads_.push_back(output().size());
    return FakeTerminal::Read(timeout_ms);
  }
  const std::vector<size_t>& reads() const { return reads_; }

 private:
  std::vector<size_t> reads_;
};

void At(Console& console, int row, int col, int fg, std::string_view text) {
  PlaceCursor(console, row, col);
  SetColour(console, fg, 0);
  WriteText(console, text);
}

// The answer field as Read answer leaves it while it waits: the prompt, no line end.
void Field(Console& console, int row, int col, int fg, std::string_view prompt) {
  PlaceCursor(console, row, col);
  SetColour(console, fg, 0);
  WriteText(console, prompt, false);
}

void Picture(Console& console, const std::string& picture) {
  ClearScreen(console);
  WritePicture(console, picture + "\r\n");
}

void MenuScreen(Console& c) {
  Picture(c, SCR1());
  PlaceCursor(c, 8, 35);
  for (auto [fg, text] : {std::pair{15, "{"}, {14, "E"}, {15, "}dit Nodes"}}) {
    SetColour(c, fg, 0);
    WriteText(c, text, false);
  }
  c.screen.NewLine();
  PlaceCursor(c, 9, 35);
  for (auto [fg, text] : {std::pair{15, "{"}, {14, "V"}, {15, "}iew ROUTE.FD"}}) {
    SetColour(c, fg, 0);
    WriteText(c, text, false);
  }
  c.screen.NewLine();
  Field(c, 14, 45, 9, "");
}

void AddAddressScreen(Console& c) {
  Picture(c, SCR3());
  At(c, 9, 25, 15, "Enter Node # or \"Q\" to Quit");
  Field(c, 13, 25, 14, " ");
}

void AddHoldScreen(Console& c) {
  Picture(c, SCR5());
  At(c, 8, 40, 14, "1:234/56789");
  At(c, 18, 18, 14, std::string(39, ' '));
  At(c, 18, 18, 14, "Will You Hold This Nodes Files/Mail In This Event");
  Field(c, 10, 40, 15, "");
}

void DropQuestionScreen(Console& c) {
  Picture(c, SCR3());
  At(c, 9, 25, 15, "Enter Node # or \"Q\" to Quit");
  At(c, 12, 25, 14, "What Node Do You");
  Field(c, 13, 25, 14, " Wish to Drop? ");
}

void DropExplanationScreen(Console& c) {
  Picture(c, SCR3());
  At(c, 8, 25, 15, "Now you must make a new ROUTE.FD file");
  At(c, 9, 25, 15, "I will now make a backup of your ");
  PlaceCursor(c, 10, 25);
  for (auto [fg, text] : {std::pair{14, "ROUTE.FD"}, {15, " and rename it"}, {2, " nnnn.FD"}}) {
    SetColour(c, fg, 0);
    WriteText(c, text, false);
  }
  c.screen.NewLine();
  At(c, 11, 25, 15, "nnn being the date. You must do this for");
  At(c, 12, 25, 15, "the changes You just made take affect...");
  At(c, 13, 25, 15, "Do you wish to do this now? ");
  PlaceCursor(c, 14, 25);
  SetColour(c, 15, 0);
  WriteText(c, "[", false);
  SetColour(c, 14, 0);
  WriteText(c, "Q", false);
  SetColour(c, 15, 0);
  WriteText(c, "] to Quit");
  PlaceCursor(c, 15, 25);
  WriteText(c, "[", false);
  SetColour(c, 14, 0);
  WriteText(c, "Y", false);
  SetColour(c, 15, 0);
  WriteText(c, "] to Continue", false);
}

void EditQuestionScreen(Console& c) {
  Picture(c, SCR5());
  Field(c, 18, 18, 14, "What is The Nodes Number? {Q} to Quit ");
}

void EditHoldScreen(Console& c) {
  Picture(c, SCR5());
  At(c, 8, 40, 14, "1:234/56789");
  At(c, 18, 18, 14, "Will You Hold This Nodes Files/Mail In This Event");
  for (int row : {10, 12, 14, 16}) At(c, row, 40, 15, "Y");
  Field(c, 10, 40, 15, "");
}

void MakeConfirmScreen(Console& c) {
  Picture(c, SCR3());
  PlaceCursor(c, 10, 25);
  SetColour(c, 15, 0);
  WriteText(c, "[", false);
  SetColour(c, 14, 0);
  WriteText(c, "Q", false);
  SetColour(c, 15, 0);
  WriteText(c, "] to Quit");
  PlaceCursor(c, 11, 25);
  WriteText(c, "[", false);
  SetColour(c, 14, 0);
  WriteText(c, "Y", false);
  SetColour(c, 15, 0);
  WriteText(c, "] to Make The file", false);
}

void SetupConfigScreen(Console& c) {
  Picture(c, SCR4());
  Field(c, 9, 41, 15, "");
}

void SetupNodeScreen(Console& c) {
  Picture(c, SCR5());
  At(c, 18, 18, 14, "The Node to Add to Your ROUTE.FD");
  Field(c, 8, 40, 15, "");
}

void Blank(Console& c) { ClearScreen(c); }

using Draw = void (*)(Console&);

struct DialogScreen {
  const char* name;
  Draw draw;
  Draw before;  // what the terminal shows when the screen is drawn
};

constexpr DialogScreen kDialogScreens[] = {
    {"add/address", AddAddressScreen, MenuScreen},
    {"add/hold", AddHoldScreen, AddAddressScreen},
    {"drop/question", DropQuestionScreen, MenuScreen},
    {"drop/explanation", DropExplanationScreen, DropQuestionScreen},
    {"edit/question", EditQuestionScreen, MenuScreen},
    {"edit/hold", EditHoldScreen, EditQuestionScreen},
    {"make/confirm", MakeConfirmScreen, MenuScreen},
    {"setup/config", SetupConfigScreen, Blank},
    {"setup/node", SetupNodeScreen, SetupConfigScreen},
};

const char* CharsetName(Charset charset) { return charset == Charset::kUtf8 ? "utf8" : "cp437"; }

// Bytes of one Present after `draw`, the terminal already showing `before`.
size_t BytesToShow(Charset charset, Draw before, Draw draw) {
  FakeTerminal terminal;
  Console console(terminal, charset);
  before(console);
  Present(console);
  size_t shown = terminal.output().size();
  draw(console);
  Present(console);
  return terminal.output().size() - shown;
}

// Two passes of the real menu: the sysop presses Enter at the first (the second pass
// draws the menu unchanged) and types one letter at the second.
void MenuBytes(benchmark::State& state, Charset charset) {
  std::vector<size_t> reads;
  for (auto _ : state) {
    ScratchDir dir;
    FrameCountingTerminal terminal;
    Console console(terminal, charset);
    Program program(console, dir.path(), SystemClock);
    terminal.Type("\r");
    terminal.Type("A");
    try {
      MenuPass(program);
      MenuPass(program);
    } catch (const TerminalLost&) {
      // the script ran out after the letter, as it was meant to
    }
    reads = terminal.reads();
  }
  if (reads.size() < 3) {
    state.SkipWithError("the menu read fewer keys than scripted");
    return;
  }
  state.counters["first_draw_bytes"] = static_cast<double>(reads[0]);
  state.counters["redraw_bytes"] = static_cast<double>(reads[1] - reads[0]);
  state.counters["typed_char_bytes"] = static_cast<double>(reads[2] - reads[1]);
}

void ScreenBytes(benchmark::State& state, Charset charset, DialogScreen screen) {
  size_t full = 0, after = 0;
  for (auto _ : state) {
    // A blank terminal that the renderer does not know yet: everything goes out.
    FakeTerminal terminal;
    Console console(terminal, charset);
    screen.draw(console);
    Present(console);
    full = terminal.output().size();
    after = BytesToShow(charset, screen.before, screen.draw);
  }
  state.counters["full_bytes"] = static_cast<double>(full);
  state.counters["after_previous_bytes"] = static_cast<double>(after);
}

// The renderer's own time for a full menu draw.
void RenderFullMenu(benchmark::State& state, Charset charset) {
  FakeTerminal terminal;
  Console console(terminal, charset);
  MenuScreen(console);
  for (auto _ : state) {
    terminal.output().clear();
    console.renderer.Invalidate();
    Present(console);
  }
  state.counters["bytes"] = static_cast<double>(terminal.output().size());
}

bool Register() {
  for (Charset charset : {Charset::kUtf8, Charset::kCp437}) {
    std::string suffix = std::string("/") + CharsetName(charset);
    benchmark::RegisterBenchmark(("MenuBytes" + suffix).c_str(), MenuBytes, charset)->Iterations(1);
    for (const DialogScreen& screen : kDialogScreens) {
      benchmark::RegisterBenchmark(("ScreenBytes" + suffix + "/" + screen.name).c_str(),
                                   ScreenBytes, charset, screen)
          ->Iterations(1);
    }
    benchmark::RegisterBenchmark(("RenderFullMenu" + suffix).c_str(), RenderFullMenu, charset)
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}

const bool registered = Register();

}  // namespace
}  // namespace talwick::bench
