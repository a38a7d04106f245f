#include "viewer/pager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/runtime_failure.h"
#include "console/charset.h"
#include "console/charset_probe.h"
#include "console/renderer.h"
#include "console/screen.h"
#include "console/tty_terminal.h"
#include "viewer/frame.h"
#include "viewer/pager_keys.h"
#include "viewer/pager_state.h"
#include "viewer/text_file.h"

namespace talwick {
namespace {

constexpr const char* kRouteFileName = "ROUTE.FD";
// How long the rest of an escape sequence may take before ESC counts as a key alone.
constexpr int kEscapeWaitMs = 50;
// The viewer leaves an empty screen behind; the program that started it draws anew.
constexpr char kClearScreen[] = "\x1b[0m\x1b[2J\x1b[H";

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return *a == *b;
}

// The route file of the current directory under any spelling, the exact one first.
std::optional<std::string> FindRouteFile() {
  if (::access(kRouteFileName, F_OK) == 0) return kRouteFileName;
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = ::readdir(dir)) {
    if (SameNameIgnoringCase(entry->d_name, kRouteFileName)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// The file opened for reading; -1 when it cannot be read (`why` says why). Only a regular
// file (or a link to one) is read: the open never waits, on a FIFO say.
int OpenRouteFile(const std::string& name, std::string& why) {
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    why = "not a regular file";
    return -1;
  }
  return fd;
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
    bool pending = reader_.Pending();
    std::string bytes = terminal_.Read(pending ? kEscapeWaitMs : timeout_ms);
    if (!bytes.empty()) {
      Queue(bytes);
    } else if (pending) {
      std::vector<PagerKey> keys;
      reader_.Flush(keys);
      keys_.insert(keys_.end(), keys.begin(), keys.end());
    }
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
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    // The terminal's answer, come after the first screen, still decides.
    std::optional<int> column = reader_.TakeCursorReport();
    if (column && answer_awaited_) {
      answer_awaited_ = false;
      late_charset_ = CharsetFromReportColumn(*column);
      if (late_charset_) reader_.SetCharset(*late_charset_);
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
  Pager(TtyTerminal& terminal, const CharsetChoice& choice, std::string name, int fd)
      : terminal_(terminal),
        renderer_(terminal, choice.charset),
        keys_(terminal, choice),
        file_(fd) {
    TerminalSize size = terminal_.Size();
    state_ = MakePagerState(std::move(name), size.rows, size.cols);
  }

  void Run() {
    Draw();
    while (state_.mode != PagerState::Mode::kDone) {
      // The index pass goes on while nobody types; a key is served at once.
      if (!keys_.Wait(file_.indexed() ? -1 : 0)) {
        bool was_indexed = file_.indexed();
        if (!was_indexed) file_.IndexStep();
        NumberTheEnd(state_, file_);
        // A resize or a resume, the count of lines come, or the terminal's late answer.
        TerminalSize size = terminal_.Size();
        bool resized = size.rows != state_.rows || size.cols != state_.cols;
        if (was_indexed || file_.indexed() || resized) Draw();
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
    Screen screen(state_.rows, state_.cols);
    DrawPager(state_, file_, screen);
    renderer_.Present(screen);
  }

  TtyTerminal& terminal_;
  Renderer renderer_;
  KeyQueue keys_;
  TextFile file_;
  PagerState state_;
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
    TtyTerminal terminal(in_fd, out_fd, CharsetFromEnvironment(), /*interrupt_as_key=*/true);
    CharsetChoice choice = ChooseTerminalCharset(terminal);
    terminal.SetCharset(choice.charset);
    std::optional<std::string> name = FindRouteFile();
    std::string why;
    int fd = name ? OpenRouteFile(*name, why) : -1;
    if (!name) {
      ShowMessage(terminal, std::string("No ") + kRouteFileName + " in this directory.");
    } else if (fd < 0) {
      ShowMessage(terminal, "Cannot read " + *name + ": " + why + ".");
    } else {
      try {
        Pager(terminal, choice, *name, fd).Run();
      } catch (const RuntimeFailure& failure) {
        ShowMessage(terminal, "Cannot read " + *name + ": " + failure.what() + ".");
      }
    }
    terminal.Write(kClearScreen);
  } catch (const TerminalLost&) {
    // Nobody is left to show anything to.
  }
  return 0;
}

}  // namespace talwick
