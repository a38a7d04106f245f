// Bytes the program sends the terminal, through the real renderer into a FakeTerminal
// whose output is counted: the real menu pass's first draw, its unchanged redraw and one
// typed character; and every screen change of every dialog, from a whole session of the
// real program (set-up, add, make, edit, drop, with their messages), each set against
// the same screen drawn from scratch and against sending its changed cells alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/system_disk.h"
#include "console/console.h"
#include "console/fake_terminal.h"
#include "console/palette.h"
#include "console/renderer.h"
#include "console/terminal_capabilities.h"
#include "fixtures.h"
#include "pictures/picture.h"
#include "pictures/screens.h"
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

// The answer field as Read answer leaves it while it waits: the prompt, no line end.
void Field(Console& console, int row, int col, Colour colour, std::string_view prompt) {
  PlaceCursor(console, row, col);
  SetColour(console, colour);
  WriteText(console, prompt, false);
}

void Picture(Console& console, const std::string& picture) {
  ClearScreen(console);
  WritePicture(console, picture + "\r\n");
}

void MenuScreen(Console& c) {
  Picture(c, SCR1());
  PlaceCursor(c, 8, 35);
  for (auto [colour, text] : {std::pair{kWhite, "{"}, {kYellow, "E"}, {kWhite, "}dit Nodes"}}) {
    SetColour(c, colour);
    WriteText(c, text, false);
  }
  c.screen.NewLine();
  PlaceCursor(c, 9, 35);
  for (auto [colour, text] : {std::pair{kWhite, "{"}, {kYellow, "V"}, {kWhite, "}iew ROUTE.FD"}}) {
    SetColour(c, colour);
    WriteText(c, text, false);
  }
  c.screen.NewLine();
  Field(c, 14, 45, kLightBlue, "");
}

// One screen change: what went out, against the two plain ways of sending it.
struct Frame {
  std::string label;
  size_t sent = 0;
  size_t scratch = 0;  // the new screen drawn on a terminal whose content is unknown
  size_t plain = 0;    // its changed cells alone, by a renderer shown the same screens
  bool message = false;
  bool done = false;
};

bool Shows(const Screen& screen, std::string_view text) {
  std::string row_text;
  for (int row = 1; row <= screen.rows(); ++row) {
    row_text.clear();
    for (int col = 1; col <= screen.cols(); ++col)
      row_text += static_cast<char>(screen.at(row, col).ch);
    if (row_text.find(text) != std::string::npos) return true;
  }
  return false;
}

// Keeps the screen of every write, named after the answer that led to it.
class FrameTerminal : public FakeTerminal {
 public:
  struct Shot {
    std::string label;
    Screen screen;
  };
  const Screen* screen = nullptr;
  std::vector<Shot> shots;

  void Type(std::string label, std::string keys) {
    labels_.push_back(std::move(label));
    FakeTerminal::Type(std::move(keys));
  }
  std::string Read(int timeout_ms) override {
    if (!labels_.empty()) {
      label_ = labels_.front();
      labels_.erase(labels_.begin());
      shots_of_label_ = 0;
    }
    return FakeTerminal::Read(timeout_ms);
  }
  void Write(std::string_view bytes) override {
    FakeTerminal::Write(bytes);
    std::string label = label_;
    if (++shots_of_label_ > 1) label += " (" + std::to_string(shots_of_label_) + ")";
    shots.push_back({std::move(label), *screen});
  }

 private:
  std::vector<std::string> labels_;
  std::string label_ = "start: the first screen";
  int shots_of_label_ = 0;
};

// The kind of terminal the bytes are counted for: its character set, and whether it
// erases in the background set (back colour erase) or in its own.
struct Kind {
  Charset charset;
  bool erases_in_colour;
};

// A terminal of that kind: a UTF-8 one has every sequence the renderer sends, a PC-ANSI
// one what ANSI.SYS has.
void Describe(FakeTerminal& terminal, Kind kind) {
  terminal.set_capabilities(kind.charset == Charset::kCp437 ? PcAnsiCapabilities()
                                                            : TerminalCapabilities{});
  terminal.set_erases_in_colour(kind.erases_in_colour);
}

// The screens sent again through a renderer of their own: each change as sent, and,
// from the very same terminal state, its changed cells alone; and the new screen drawn
// from scratch.
std::vector<Frame> Frames(Kind kind, const std::vector<FrameTerminal::Shot>& shots) {
  std::vector<Frame> frames;
  FakeTerminal terminal;
  Describe(terminal, kind);
  Renderer renderer(terminal, kind.charset);
  for (const FrameTerminal::Shot& shot : shots) {
    Frame frame;
    frame.label = shot.label;
    size_t before = terminal.output().size();
    Renderer cells_only = renderer;
    cells_only.SetMethod(Renderer::Method::kCellsOnly);
    cells_only.Present(shot.screen);
    frame.plain = terminal.output().size() - before;
    before = terminal.output().size();
    renderer.Present(shot.screen);
    frame.sent = terminal.output().size() - before;
    FakeTerminal scratch_terminal;
    Describe(scratch_terminal, kind);
    Renderer fresh(scratch_terminal, kind.charset);
    fresh.Present(shot.screen);
    frame.scratch = scratch_terminal.output().size();
    frame.message = Shows(shot.screen, "Hit Space Bar to Continue....");
    frame.done = Shows(shot.screen, "Done!.....");
    frames.push_back(std::move(frame));
  }
  return frames;
}

// A session from the set-up to Quit: each answer as the sysop types it, after the name
// of the dialog it is typed in.
struct Typed {
  const char* dialog;
  const char* keys;
};
constexpr Typed kSession[] = {
    // talwick INSTALL: the configuration, then two nodes.
    {"setup", "1:234/567\r"},
    {"setup", "The Board\r"},
    {"setup", "Joe Sysop\r"},
    {"setup", "\r"},
    {"setup", "1:2/3\r"},
    {"setup", "y\r"},
    {"setup", "\r"},
    {"setup", "N\r"},
    {"setup", "y\r"},
    {"setup", "\r"},
    {"setup", "y\r"},
    {"setup", "1:2/4\r"},
    {"setup", "\r"},
    {"setup", "\r"},
    {"setup", "\r"},
    {"setup", "\r"},
    {"setup", "\r"},
    {"setup", "\r"},
    // A node added, then one that exists already.
    {"menu", "a\r"},
    {"add", "1:2/9\r"},
    {"add", "\r"},
    {"add", "y\r"},
    {"add", "n\r"},
    {"add", "y\r"},
    {"add", "n\r"},
    {"add", "\r"},
    {"add", "y\r"},
    {"add", "1:2/3\r"},
    {"add", "\r"},
    {"add", " "},
    {"add", "q\r"},
    // Make, confirmed.
    {"menu", "m\r"},
    {"make", "y\r"},
    // Edit: a node that is not there, then one that is; the menu remakes the file.
    {"menu", "e\r"},
    {"edit", "9:9/9\r"},
    {"edit", " "},
    {"edit", "1:2/9\r"},
    {"edit", "n\r"},
    {"edit", "n\r"},
    {"edit", "n\r"},
    {"edit", "n\r"},
    {"edit", "\r"},
    {"edit", "\r"},
    // Drop: a node that is not there, then one that is, and the file remade.
    {"menu", "d\r"},
    {"drop", "8:8/8\r"},
    {"drop", "y\r"},
    {"drop", " "},
    {"drop", "1:2/9\r"},
    {"drop", "y\r"},
    {"drop", "y\r"},
    {"menu", "q\r"},
};

// The error trap: a node added where NODE.DAT cannot be read.
constexpr Typed kErrorSession[] = {
    {"menu", "a\r"}, {"add", "1:2/3\r"}, {"add", "\r"}, {"error", " "}};

// How an answer reads in the table: Enter as ⏎, the space bar as Space.
std::string Shown(const Typed& typed) {
  std::string keys = typed.keys;
  if (keys == " ") return std::string(typed.dialog) + ": Space";
  if (!keys.empty() && keys.back() == '\r') keys.replace(keys.size() - 1, 1, "\u23ce");
  return std::string(typed.dialog) + ": " + keys;
}

// "utf8", "cp437", and "-nobce" after either for a terminal without back colour erase.
std::string KindName(Kind kind) {
  return std::string(kind.charset == Charset::kUtf8 ? "utf8" : "cp437") +
         (kind.erases_in_colour ? "" : "-nobce");
}

// Two passes of the real menu: the sysop presses Enter at the first (the second pass
// draws the menu unchanged) and types one letter at the second.
void MenuBytes(benchmark::State& state, Kind kind) {
  std::vector<size_t> reads;
  for (auto _ : state) {
    ScratchDir dir;
    FrameCountingTerminal terminal;
    Describe(terminal, kind);
    Console console(terminal, kind.charset);
    MakeAnswer make_answer = MakeAnswer::kAsk;
    SystemDisk disk(dir.path());
    terminal.Type("\r");
    terminal.Type("A");
    try {
      MenuPass(console, disk, {}, SystemClock, {}, make_answer);
      MenuPass(console, disk, {}, SystemClock, {}, make_answer);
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

// The screen changes of one session in `dir`, started with `command_line`; nothing when
// the program waited for an answer the session does not give.
std::optional<std::vector<Frame>> Session(Kind kind, const std::filesystem::path& dir,
                                          std::string_view command_line,
                                          std::span<const Typed> session) {
  FrameTerminal terminal;
  Describe(terminal, kind);
  Console console(terminal, kind.charset);
  terminal.screen = &console.screen;
  for (const Typed& typed : session) terminal.Type(Shown(typed), typed.keys);
  SystemDisk disk(dir);
  try {
    RunProgram(console, disk, SystemClock, {}, command_line);
  } catch (const TerminalLost&) {
    return std::nullopt;
  }
  return Frames(kind, terminal.shots);
}

// The whole session, then the error trap; counters "NNN label" hold the bytes sent,
// "NNN label|scratch" and "NNN label|plain" the two plain ways, "NNN label|message" and
// "NNN label|done" mark the message screens and the "Done!" screen.
void DialogBytes(benchmark::State& state, Kind kind) {
  std::vector<Frame> frames;
  for (auto _ : state) {
    ScratchDir dir;
    auto session = Session(kind, dir.path(), "INSTALL", kSession);
    // A node list that cannot be read: the add dialog ends in the error trap.
    ScratchDir broken;
    WriteFileOrDie(broken.path() / "TALWICK.CFG", "1:234/567\r\nThe Board\r\nJoe Sysop\r\n");
    std::filesystem::create_directory(broken.path() / "NODE.DAT");
    auto error = Session(kind, broken.path(), "", kErrorSession);
    if (!session || !error) {
      state.SkipWithError("a session waited for an answer it was not given");
      return;
    }
    frames = *session;
    frames.insert(frames.end(), error->begin(), error->end());
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "%03zu ", i);
    std::string name = number + frames[i].label;
    state.counters[name] = static_cast<double>(frames[i].sent);
    state.counters[name + "|scratch"] = static_cast<double>(frames[i].scratch);
    state.counters[name + "|plain"] = static_cast<double>(frames[i].plain);
    if (frames[i].message) state.counters[name + "|message"] = 1;
    if (frames[i].done) state.counters[name + "|done"] = 1;
  }
}

// The renderer's own time for a full menu draw.
void RenderFullMenu(benchmark::State& state, Charset charset) {
  FakeTerminal terminal;
  Describe(terminal, Kind{charset, true});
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
  for (bool erases_in_colour : {true, false}) {
    for (Charset charset : {Charset::kUtf8, Charset::kCp437}) {
      Kind kind{charset, erases_in_colour};
      std::string suffix = "/" + KindName(kind);
      benchmark::RegisterBenchmark(("MenuBytes" + suffix).c_str(), MenuBytes, kind)->Iterations(1);
      benchmark::RegisterBenchmark(("DialogBytes" + suffix).c_str(), DialogBytes, kind)
          ->Iterations(1);
      if (erases_in_colour) {
        benchmark::RegisterBenchmark(("RenderFullMenu" + suffix).c_str(), RenderFullMenu, charset)
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
  return true;
}

const bool registered = Register();

}  // namespace
}  // namespace talwick::bench
