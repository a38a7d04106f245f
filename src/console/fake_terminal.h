// The terminal of the tests: typed bytes come from a script, what is sent is kept, and
// where a test asks, so is the screen at each wait for keys and each update.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/screen.h"
#include "console/terminal.h"

namespace talwick {

class FakeTerminal : public Terminal {
 public:
  // Each string is what one read delivers. Once the script is used up a read that may
  // wait for ever throws TerminalLost (nobody is left to type), a timed one returns empty.
  void Type(std::string bytes) { script_.push_back(std::move(bytes)); }
  std::string& output() { return output_; }
  void set_size(TerminalSize size) {
    size_ = size;
    redraw_ = true;
  }
  void set_erases_in_colour(bool erases) { caps_.erases_in_colour = erases; }
  // Every sequence the renderer sends, unless set otherwise.
  void set_capabilities(TerminalCapabilities caps) { caps_ = std::move(caps); }
  int timed_reads() const { return timed_reads_; }
  int blocking_reads() const { return blocking_reads_; }
  bool released() const { return released_; }
  bool region_set() const { return region_set_; }

  // Keeps `screen` (the console's) as it stands at each wait for keys and each time the
  // console brings the terminal up to date (it asks for a redraw request first).
  void Watch(const Screen& screen) { watched_ = &screen; }
  std::vector<Screen> key_waits;    // at each read that waits for ever: each prompt
  std::vector<Screen> timed_waits;  // at each read with a time limit: each pause
  std::vector<Screen> sent;         // at each update of the terminal
  // Called as the terminal is handed to another program and taken back.
  std::function<void()> on_release;
  std::function<void(bool show_own_screen)> on_reclaim;

  std::string Read(int timeout_ms) override;
  void Write(std::string_view bytes) override { output_.append(bytes); }
  TerminalSize Size() override { return size_; }
  const TerminalCapabilities& Capabilities() const override { return caps_; }
  bool TakeRedrawRequest() override;
  void NoteScrollRegion(bool set) override { region_set_ = set; }
  void Release() override;
  void Reclaim(bool show_own_screen = true) override;

 private:
  std::deque<std::string> script_;
  std::string output_;
  TerminalSize size_{25, 80};
  bool redraw_ = false;
  bool released_ = false;
  bool region_set_ = false;
  TerminalCapabilities caps_;
  int timed_reads_ = 0;
  int blocking_reads_ = 0;
  const Screen* watched_ = nullptr;
};

}  // namespace talwick
