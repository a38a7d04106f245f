// A terminal for tests: typed bytes come from a script, what is sent is kept.
#pragma once

#include <deque>
#include <string>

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
  void set_erases_in_colour(bool erases) { erases_in_colour_ = erases; }
  int timed_reads() const { return timed_reads_; }
  bool released() const { return released_; }
  bool region_set() const { return region_set_; }

  std::string Read(int timeout_ms) override;
  void Write(std::string_view bytes) override { output_.append(bytes); }
  TerminalSize Size() override { return size_; }
  bool ErasesInColour() const override { return erases_in_colour_; }
  bool TakeRedrawRequest() override;
  void NoteScrollRegion(bool set) override { region_set_ = set; }
  void Release() override { released_ = true; }
  void Reclaim(bool = true) override {
    released_ = false;
    redraw_ = true;
  }

 private:
  std::deque<std::string> script_;
  std::string output_;
  TerminalSize size_{25, 80};
  bool redraw_ = false;
  bool released_ = false;
  bool region_set_ = false;
  bool erases_in_colour_ = true;
  int timed_reads_ = 0;
};

}  // namespace talwick
