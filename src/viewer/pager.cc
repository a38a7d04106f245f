#include "viewer/pager.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/runtime_failure.h"
#include "console/charset.h"
#include "console/charset_probe.h"
#include "console/renderer.h"
#include "console/screen.h"
#include "console/terminal_capabilities.h"
#include "console/tty_terminal.h"
#include "viewer/frame.h"
#include "viewer/pager_keys.h"
#include "viewer/pager_state.h"
#include "viewer/text_file.h"

namespace talwick {
namespace {

// The file the viewer shows: the mailer's route file of the current directory.
constexpr std::string_view kRouteFileName = "ROUTE.FD";

// How often a followed file is looked at for what was added.
constexpr int kFollowPollMs = 200;
// The viewer leaves an empty screen behind; the program that started it draws anew.
constexpr char kClearScreen[] = "\x1b[0m\x1b[2J\x1b[H";

// The route file of the current directory under any spelling, the exact one first.
std::optional<std::string> FindRouteFile() {
  std::filesystem::path path = FindFile(".", kRouteFileName);
  if (!NameExists(path)) return std::nullopt;
  return path.filename().string();
}

// The file opened for reading; -1 when it cannot be read (`why` says why).
int OpenRouteFile(const std::string& name, std::string& why) {
  try {
    int fd = OpenRegularFile(name, O_RDONLY);
    if (fd < 0) why = std::strerror(errno);
    return fd;
  } catch (const UntrustedLink& link) {
    why = "a symbolic link of " + link.owner + ", not followed";
    return -1;
  } catch (const RuntimeFailure&) {
    why = "not a regular file";
    return -1;
  }
}

// The keys from the terminal, in the order typed, also those typed during a search.
class KeyQueue {
 public:
  // `choice.typed`: what came while the character set was asked, the first keys.
  KeyQueue(Terminal& terminal, const CharsetChoice& choice)
      : terminal_(terminal), reader_(choice.charset), answer_awaited_(choice.answer_awaited) {
    Queue(choice.typed);
  }

  // Waits at most `timeout_ms` (negative: for ever) for keys; true when one is queued.
  bool Wait(int timeout_ms) {
    if (!keys_.empty()) return true;
    std::vector<PagerKey> keys;
    reader_.Read(terminal_, timeout_ms, keys);
    Append(keys);
    return !keys_.empty();
  }
  PagerKey Take() {
    PagerKey key = keys_.front();
    keys_.pop_front();
    return key;
  }
  // Takes in what was typed so far without waiting; true when a Ctrl-C is queued, which
  // is taken away. The other keys stay queued.
  bool Interrupted() {
    Queue(terminal_.Read(0));
    auto interrupt = std::find(keys_.begin(), keys_.end(), PagerKey{PagerKey::Kind::kInterrupt, 0});
    if (interrupt == keys_.end()) return false;
    keys_.erase(interrupt);
    return true;
  }
  // The character set the terminal's answer told, when it came after the first screen;
  // once.
  std::optional<Charset> TakeLateCharset() { return std::exchange(late_charset_, std::nullopt); }

 private:
  void Queue(std::string_view bytes) {
    std::vector<PagerKey> keys;
    reader_.Feed(bytes, keys);
    Append(keys);
  }
  void Append(const std::vector<PagerKey>& keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    // The terminal's answer, come after the first screen, still decides.
    if (std::optional<Charset> charset =
            LateCharsetAnswer(reader_.TakeCursorReport(), answer_awaited_)) {
      late_charset_ = charset;
      reader_.SetCharset(*charset);
    }
  }

  Terminal& terminal_;
  PagerKeyReader reader_;
  std::deque<PagerKey> keys_;
  bool answer_awaited_;
  std::optional<Charset> late_charset_;
};

class Pager {
 public:
  Pager(TtyTerminal& terminal, const CharsetChoice& choice, bool scroll_region, std::string name,
        TextFile& file)
      : terminal_(terminal),
        renderer_(terminal, choice.charset),
        keys_(terminal, choice),
        file_(file) {
    // The lines scroll on their own above the status line.
    renderer_.ScrollAboveLastRow(scroll_region);
    TerminalSize size = terminal_.Size();
    state_ = MakePagerState(std::move(name), size.rows, size.cols);
  }

  void Run() {
    Draw();
    while (state_.mode != PagerState::Mode::kDone) {
      // The index pass goes on while nobody types; a key is served at once. While the
      // end is followed, the file is looked at every little while.
      int wait = !file_.indexed() ? 0 : state_.following ? kFollowPollMs : -1;
      if (!keys_.Wait(wait)) {
        bool was_indexed = file_.indexed();
        size_t known = file_.known_lines();
        if (!was_indexed) file_.IndexStep();
        NumberTheEnd(state_, file_);
        bool changed = state_.following && NoticeChange(state_, file_);
        // Lines the window lacked, found by the index pass since (on a slow disk).
        bool filled = known < state_.top + static_cast<size_t>(TextRows(state_)) &&
                      file_.known_lines() > known;
        // A resize or a resume, the count of lines come, or the terminal's late answer.
        TerminalSize size = terminal_.Size();
        bool resized = size.rows != state_.rows || size.cols != state_.cols;
        if (was_indexed || file_.indexed() || resized || changed || filled) Draw();
        continue;
      }
      ApplyPagerKey(state_, file_, keys_.Take(), [this] { return keys_.Interrupted(); });
      if (state_.redraw) {
        state_.redraw = false;
        renderer_.Invalidate();
      }
      if (state_.mode != PagerState::Mode::kDone) Draw();
    }
  }

 private:
  void Draw() {
    if (std::optional<Charset> charset = keys_.TakeLateCharset()) {
      renderer_.SetCharset(*charset);
      terminal_.SetCharset(*charset);
    }
    TerminalSize size = terminal_.Size();
    if (size.rows != state_.rows || size.cols != state_.cols) {
      ResizePager(state_, file_, size.rows, size.cols);
    }
    if (screen_.rows() != state_.rows || screen_.cols() != state_.cols) {
      screen_ = Screen(state_.rows, state_.cols);
    }
    DrawPager(state_, file_, screen_);
    renderer_.Present(screen_);
  }

  TtyTerminal& terminal_;
  Renderer renderer_;
  KeyQueue keys_;
  TextFile& file_;
  PagerState state_;
  Screen screen_;  // drawn anew for every frame, kept for its cells
};

// Shows one line and waits for any key.
void ShowMessage(Terminal& terminal, const std::string& message) {
  terminal.Write(std::string(kClearScreen) + message + " Press any key.");
  while (terminal.Read(-1).empty()) {
  }
}

}  // namespace

int RunPager(int in_fd, int out_fd) {
  try {
    TerminalCapabilities caps = CapabilitiesFromEnvironment();
    TtyTerminal terminal(in_fd, out_fd, CharsetFromEnvironment(), /*interrupt_as_key=*/true, caps);
    // The file is found, opened and its start read while the terminal's answer travels.
    std::optional<std::string> name;
    std::string why;
    std::optional<TextFile> file;
    CharsetChoice choice = ChooseTerminalCharset(terminal, [&] {
      name = FindRouteFile();
      int fd = name ? OpenRouteFile(*name, why) : -1;
      if (fd < 0) return;
      file.emplace(fd, [found = *name](dev_t device, ino_t inode) {
        // Only another file at the name is opened; the same one is looked at by its size.
        struct stat named {};
        if (::stat(found.c_str(), &named) != 0) return -1;
        if (named.st_dev == device && named.st_ino == inode) return -1;
        std::string ignored;
        return OpenRouteFile(found, ignored);
      });
      try {
        file->IndexStep();
      } catch (const RuntimeFailure& failure) {
        why = failure.what();
        file.reset();
      }
    });
    terminal.SetCharset(choice.charset);
    if (!name) {
      ShowMessage(terminal, "No " + std::string(kRouteFileName) + " in this directory.");
    } else if (!file) {
      ShowMessage(terminal, "Cannot read " + *name + ": " + why + ".");
    } else {
      try {
        Pager(terminal, choice, caps.scroll_region, *name, *file).Run();
      } catch (const RuntimeFailure& failure) {
        ShowMessage(terminal, "Cannot read " + *name + ": " + failure.what() + ".");
      }
    }
    // The terminal, given back as it ends, clears itself in its own colours.
  } catch (const TerminalLost&) {
    // Nobody is left to show anything to.
  }
  return 0;
}

}  // namespace talwick
