// What the dialog tests share: a scripted console on a temporary directory with a
// fixed clock, and short ways to read the screen.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "config/config_file.h"
#include "console/console.h"
#include "console/fake_terminal.h"
#include "console/key_script_test_support.h"
#include "console/palette.h"
#include "console/screen.h"
#include "console/screen_test_support.h"
#include "nodes/node_test_support.h"

namespace talwick {

class DialogTest : public NodeFileTest {
 protected:
  void SetUp() override {
    NodeFileTest::SetUp();
    terminal.Watch(console.screen);
  }

  // Runs the dialog on what was typed. True when it returned; false when it was still
  // asking once the script ran out, the screen then standing as at that prompt.
  bool Run(const std::function<void()>& dialog) {
    try {
      dialog();
      return true;
    } catch (const TerminalLost&) {
      return false;
    }
  }

  // Types each answer as one read of its own, so that every prompt leaves a shot.
  void Answers(std::initializer_list<std::string> answers) {
    for (const std::string& answer : answers) terminal.Type(answer);
  }
  // The screen at the k-th prompt; the last one is where the dialog still waits.
  const Screen& Shot(size_t k) const {
    static const Screen none;
    EXPECT_LT(k, terminal.key_waits.size());
    return k < terminal.key_waits.size() ? terminal.key_waits[k] : none;
  }
  const Screen& LastShot() const { return Shot(terminal.key_waits.size() - 1); }
  // How a dialog leaves: the screen cleared, light grey on black.
  void ExpectLeftCleared() const {
    EXPECT_TRUE(Blank(console.screen));
    EXPECT_EQ(console.colour, kLightGrey);
  }

  FakeTerminal terminal;
  Console console{terminal, Charset::kUtf8};
  DateTime today{2024, 3, 5, 12, 0, 0};
  Configuration configuration{"1:234/567", "The Example Board", ""};
  Clock clock = [this] { return today; };
};

}  // namespace talwick
