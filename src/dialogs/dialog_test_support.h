// What the dialog tests share: a scripted console on a temporary directory with a
// fixed clock, and short ways to write and read NODE.DAT and the screen.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/files.h"
#include "config/config_file.h"
#include "console/console.h"
#include "console/fake_terminal.h"
#include "console/screen.h"
#include "console/screen_test_support.h"

namespace talwick {

namespace fs = std::filesystem;

// One NODE.DAT record: the address filled to 16 bytes, then the four flags.
inline std::string Record(std::string_view address, std::string_view flags) {
  std::string record(address);
  record.resize(16, ' ');
  return record + std::string(flags);
}

// Keeps the screen as it stood each time the console waited for keys: with one Type()
// per answer, shot k is the screen at the k-th prompt (counted from 0).
class SnapshotTerminal : public FakeTerminal {
 public:
  const Screen* screen = nullptr;
  std::vector<Screen> shots;
  std::string Read(int timeout_ms) override {
    if (screen != nullptr && timeout_ms < 0) shots.push_back(*screen);
    return FakeTerminal::Read(timeout_ms);
  }
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "dialog_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    terminal.screen = &console.screen;
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path File(std::string_view name) const { return dir / name; }
  void WriteNodes(const std::string& bytes) { ReplaceFile(File("NODE.DAT"), bytes); }
  std::string Nodes() const {
    return fs::exists(File("NODE.DAT")) ? ReadWholeFile(File("NODE.DAT")) : "(missing)";
  }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.insert(entry.path().filename().string());
    }
    return names;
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
    EXPECT_LT(k, terminal.shots.size());
    return k < terminal.shots.size() ? terminal.shots[k] : none;
  }
  const Screen& LastShot() const { return Shot(terminal.shots.size() - 1); }
  // How a dialog leaves: the screen cleared, light grey on black.
  void ExpectLeftCleared() const {
    EXPECT_TRUE(Blank(console.screen));
    EXPECT_EQ(console.colour, (Colour{7, false, 0}));
  }

  static constexpr Colour kYellow{14, false, 0};
  static constexpr Colour kWhite{15, false, 0};
  static constexpr Colour kRed{4, false, 0};
  static constexpr Colour kGreen{2, false, 0};

  SnapshotTerminal terminal;
  Console console{terminal, Charset::kUtf8};
  DateTime today{2024, 3, 5, 12, 0, 0};
  fs::path dir;
  Configuration configuration{"1:234/567", "The Example Board", ""};
  Clock clock = [this] { return today; };
};

}  // namespace talwick
