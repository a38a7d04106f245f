/*
 * Runs a child on the slave side of a pty and plays what it writes into libvterm, so that a caller
 * can ask what stands on the screen. Output comes in through Pump, which drains the master and
 * hands each chunk to Feed; the waits are loops around Pump. The emulator's own replies go the
 * other way: they are queued with a due time and typed by SendDueAnswers. Nothing runs in the
 * background, so screen and queue move on only inside these calls. Rows and columns count from 1
 * here and from 0 in libvterm.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "console/cp437.h"

namespace talwick::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it must be called straight after the failing call, before anything else can
// change it.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// `user` is the address of the session's props_, handed over with the callbacks. Returning 1 tells
// libvterm that the property was handled.
int NoteTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* props = static_cast<PtySession::TermProps*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) props->cursor_visible = value->boolean;
  if (prop == VTERM_PROP_ALTSCREEN) props->alt_screen = value->boolean;
  return 1;
}

VTermScreenCallbacks ScreenCallbacks() {
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = NoteTermProp;
  return callbacks;
}
// libvterm keeps the pointer to this table and makes no copy, so the table must outlive every
// session.
const VTermScreenCallbacks kScreenCallbacks = ScreenCallbacks();

// ANSI numbers its eight colours red-first, the PC palette blue-first.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Takes 0 to 15, the upper eight being the bright forms: ANSI red 1 gives 4, bright red 9 gives 4
// + 8 = 12.
int PcFromAnsiIndex(int index) {
  if (index < 8) return kAnsiToPc[index];
  return kAnsiToPc[index - 8] + 8;
}

// An RGB colour back to the nearest of the emulator's sixteen palette entries.
int PaletteIndexOf(VTerm* vt, VTermColor colour) {
  VTermState* state = vterm_obtain_state(vt);
  vterm_state_convert_color_to_rgb(state, &colour);
  int best = 0;
  long best_distance = LONG_MAX;
  for (int i = 0; i < 16; ++i) {
    VTermColor entry;
    vterm_state_get_palette_color(state, i, &entry);
    vterm_state_convert_color_to_rgb(state, &entry);
    long dr = entry.rgb.red - colour.rgb.red;
    long dg = entry.rgb.green - colour.rgb.green;
    long db = entry.rgb.blue - colour.rgb.blue;
    long distance = dr * dr + dg * dg + db * db;
    // Squared distance is enough for comparing; on a tie the lower index stays.
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

int PcFromColour(VTerm* vt, const VTermColor& colour, int default_pc) {
  // The defaults are tested first because libvterm gives them a concrete colour too, which would
  // otherwise be matched against the palette.
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return default_pc;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    return PcFromAnsiIndex(colour.indexed.idx);
  }
  return PcFromAnsiIndex(PaletteIndexOf(vt, colour));
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const PcColour& colour) {
  out << colour.fg << " on " << colour.bg;
  if (colour.blink) out << " blinking";
  return out;
}

std::ostream& operator<<(std::ostream& out, const CursorPos& pos) {
  return out << "row " << pos.row << " col " << pos.col;
}

std::string ExitResult::Describe() const {
  if (!ended) return "still running";
  if (signal != 0) return "killed by signal " + std::to_string(signal);
  return "exit status " + std::to_string(code);
}

PtySession::PtySession(const PtyOptions& options)
    : rows_(options.rows),
      cols_(options.cols),
      shows_cp437_(options.shows_cp437),
      answers_(options.answers),
      answer_delay_(options.answer_delay) {
  vterm_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vterm_, 1);
  // What the emulator answers (device reports) goes back as typed, when it answers.
  vterm_output_set_callback(
      vterm_,
      [](const char* bytes, size_t len, void* user) {
        auto* session = static_cast<PtySession*>(user);
        // Only queued here, since this runs inside vterm_input_write: typing may pump, and that
        // would enter the emulator again halfway through its input.
        if (!session->answers_) return;
        session->answers_due_.push_back(
            {Clock::now() + session->answer_delay_, std::string(bytes, len)});
      },
      this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, &props_);
  vterm_screen_reset(screen_, 1);
  try {
    Start(options);
  } catch (...) {
    // The destructor does not run when a constructor throws, so whatever Start had opened is
    // released here.
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    vterm_free(vterm_);
    throw;
  }
}

PtySession::~PtySession() {
  // Once the child is reaped its pid may belong to another process, so it is signalled only while
  // no status is recorded.
  if (pid_ > 0 && !wait_status_) {
    kill(-pid_, SIGKILL);  // the child leads its own session and process group
    // Reaches a child that has not got as far as setsid, when its group does not exist yet.
    kill(pid_, SIGKILL);
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  vterm_free(vterm_);
}

void PtySession::Start(const PtyOptions& options) {
  std::map<std::string, std::optional<std::string>> env = options.env;
  for (const char* inherited : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    // count also finds a name set to nullopt, so a variable the caller removed is not brought back
    // from our environment; the loop below then leaves it out.
    if (const char* value = std::getenv(inherited); value && !env.count(inherited)) {
      env[inherited] = value;
    }
  }
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : env) {
    if (value) env_strings.push_back(name + "=" + *value);
  }
  std::vector<std::string> arg_strings = {options.program.string()};
  arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());
  // Everything the child needs is built before the fork.
  std::vector<char*> argv, envp;
  // argv and envp point into these strings, so neither vector of strings may change from here on.
  for (auto& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string dir = options.dir.string();

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) < 0) Fail("openpty");
  // The child keeps only the copies dup2 makes on 0, 1 and 2. If it held the master as well,
  // closing ours would not hang up its terminal.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // Pump reads until EAGAIN and Type pumps on it; with a blocking master both would get stuck.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  pid_ = fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    // Must come before TIOCSCTTY, which needs a session leader without a terminal. It also makes
    // the pid the group id that the destructor kills.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    sigset_t none;
    // Blocked and ignored signals survive execve, so both are reset, or the child would inherit
    // the test runner's.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    if (chdir(dir.c_str()) != 0) _exit(126);
    // No PATH search is done, and a relative program path is resolved after the chdir, so from
    // options.dir.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

void PtySession::Type(std::string_view keys) {
  while (!keys.empty() && master_ >= 0) {
    ssize_t n = write(master_, keys.data(), keys.size());
    if (n > 0) {
      keys.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return;  // the child is gone
    } else if (n < 0 && errno == EAGAIN) {
      // The child may itself be stuck writing output nobody has read; pumping frees it to get back
      // to its input.
      Pump(milliseconds(10));  // the input queue is full: let the child read
    }
  }
}

size_t PtySession::TypeSome(std::string_view keys) {
  if (keys.empty() || master_ < 0) return 0;
  ssize_t n = write(master_, keys.data(), keys.size());
  return n > 0 ? static_cast<size_t>(n) : 0;
}

void PtySession::Feed(const char* bytes, size_t len) {
  // The raw bytes are kept before any conversion, so Output() shows what the child wrote in either
  // mode.
  output_.append(bytes, len);
  if (!shows_cp437_) {
    vterm_input_write(vterm_, bytes, len);
  } else {
    // Each byte its own character: libvterm is given the byte's code page 437 glyph.
    std::string shown;
    for (size_t i = 0; i < len; ++i) {
      auto byte = static_cast<unsigned char>(bytes[i]);
      // ASCII passes unchanged, so escape sequences still work. A byte such as 0xC4, the
      // horizontal line U+2500, goes in as the three bytes E2 94 80.
      if (byte < 0x80) {
        shown += static_cast<char>(byte);
      } else {
        AppendUtf8(shown, Cp437ToUnicode(byte));
      }
    }
    vterm_input_write(vterm_, shown.data(), shown.size());
  }
  SendDueAnswers();
}

void PtySession::SendDueAnswers() {
  auto now = Clock::now();
  // All answers wait equally long and are queued in order, so the front one is due first.
  while (!answers_due_.empty() && answers_due_.front().due <= now) {
    std::string bytes = std::move(answers_due_.front().bytes);
    // Taken off the queue before it is typed: Type may pump and come back here, and would send the
    // same answer again.
    answers_due_.erase(answers_due_.begin());
    Type(bytes);
  }
}

bool PtySession::Pump(milliseconds timeout) {
  if (master_ < 0) return false;
  SendDueAnswers();
  if (!answers_due_.empty()) {
    // Sleeps no longer than until the next answer is due. Rounding up, 2.3 ms to 3 ms, keeps poll
    // from waking just too early.
    auto until = std::chrono::ceil<milliseconds>(answers_due_.front().due - Clock::now());
    timeout = std::max(milliseconds(0), std::min(timeout, until));
  }
  pollfd pfd{master_, POLLIN, 0};
  int ready = poll(&pfd, 1, static_cast<int>(timeout.count()));
  SendDueAnswers();
  if (ready <= 0) return false;
  bool any = false;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      Feed(buffer, static_cast<size_t>(n));
      any = true;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EAGAIN: all read for now; EIO: nobody holds the terminal
    }
  }
  return any;
}

bool PtySession::WaitUntil(const std::function<bool()>& done, milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    // Tested before the time left, so a condition already true needs no read and the last read
    // still counts.
    if (done()) return true;
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    // slave_ stays open on our side, so a dead child shows only as silence; after an empty pump
    // the process itself is checked. The 50 ms slices keep that check frequent.
    if (!Pump(std::min(left, milliseconds(50))) && !Running()) {
      // Output written between the last pump and the child's end may still be waiting, so it is
      // drained before the final test.
      while (Pump(milliseconds(0))) {
      }
      return done();  // nothing more will come
    }
  }
}

bool PtySession::WaitForText(int row, int col, std::string_view text, milliseconds timeout) {
  int len = 0;  // in cells: one per character
  // UTF-8 continuation bytes, 10xxxxxx, are not counted: the two bytes C3 A9 make one cell.
  for (unsigned char c : text) len += (c & 0xC0) != 0x80;
  return WaitUntil([&] { return CellText(row, col, len) == text; }, timeout);
}

bool PtySession::WaitForQuiet(milliseconds quiet, milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (!Pump(quiet)) return true;
  }
  return false;
}

std::string PtySession::CellText(int row, int col, int len) const {
  std::string text;
  for (int c = col; c < col + len; ++c) {
    // Text is cut at the screen's edge: on 80 columns, five cells from column 79 give two.
    if (row < 1 || row > rows_ || c < 1 || c > cols_) break;
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, c - 1}, &cell);
    if (cell.chars[0] == 0) {
      text += ' ';
    } else if (cell.chars[0] != static_cast<uint32_t>(-1)) {  // not the right of a wide char
      // A cell can hold a base character followed by combining marks, ended by 0 unless it is
      // full.
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
        AppendUtf8(text, cell.chars[i]);
      }
    }
  }
  return text;
}

std::string PtySession::RowText(int row) const { return CellText(row, 1, cols_); }

PcColour PtySession::ToPc(const VTermColor& fg, const VTermColor& bg, bool bold, bool blink,
                          bool reverse) const {
  PcColour colour;
  colour.fg = PcFromColour(vterm_, fg, 7);
  colour.bg = PcFromColour(vterm_, bg, 0);
  // Swapped before bold is applied, so bold brightens the colour that is shown as foreground:
  // default colours reversed are 0 on 7, and with bold 8 on 7.
  if (reverse) std::swap(colour.fg, colour.bg);
  if (bold && colour.fg < 8) colour.fg += 8;  // bold with 30-37 is the bright colour
  colour.blink = blink;
  return colour;
}

// Tells apart what CellColour cannot: a background set to black and the terminal's default both
// read as 0 there. The position must lie on the screen.
bool PtySession::OwnBackground(int row, int col) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  return VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
}

PcColour PtySession::CellColour(int row, int col) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  return ToPc(cell.fg, cell.bg, cell.attrs.bold, cell.attrs.blink, cell.attrs.reverse);
}

// Asks the emulator's state and not a cell, so a colour change shows before any text is written
// with it.
PcColour PtySession::Pen() const {
  const VTermState* state = vterm_obtain_state(vterm_);
  VTermValue fg, bg, bold, blink, reverse;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &bold);
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &blink);
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &reverse);
  return ToPc(fg.color, bg.color, bold.boolean, blink.boolean, reverse.boolean);
}

CursorPos PtySession::Cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return {pos.row + 1, pos.col + 1};
}

std::string PtySession::ScreenText() const {
  std::ostringstream out;
  out << "screen " << rows_ << "x" << cols_ << ", cursor at " << Cursor() << ", child ";
  // Uses only the status already recorded and does not look at the process.
  if (wait_status_ && WIFEXITED(*wait_status_)) {
    out << "ended with exit status " << WEXITSTATUS(*wait_status_);
  } else if (wait_status_ && WIFSIGNALED(*wait_status_)) {
    out << "killed by signal " << WTERMSIG(*wait_status_);
  } else {
    out << "not seen ending";
  }
  out << ":\n";
  for (int row = 1; row <= rows_; ++row) {
    out << (row < 10 ? " " : "") << row << "|" << RowText(row) << "|\n";
  }
  return out.str();
}

// rows_ and cols_ bound CellText, so they must change together with the emulator and the pty.
void PtySession::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vterm_, rows, cols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel signals the foreground group
}

void PtySession::HangUp() {
  if (master_ >= 0) close(master_);
  // From here on Type, TypeSome and Pump return at once; output not read before this is lost.
  master_ = -1;
}

bool PtySession::ReapNoWait() {
  // A child can be reaped only once, so the first status is kept and answers every later call.
  if (wait_status_) return true;
  int status;
  pid_t got = waitpid(pid_, &status, WNOHANG);
  if (got == pid_) wait_status_ = status;
  return wait_status_.has_value();
}

bool PtySession::Running() { return !ReapNoWait(); }

ExitResult PtySession::WaitExit(milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!ReapNoWait()) {
    if (Clock::now() >= deadline) return {};
    // Pumping lets a child finish that is blocked on a full terminal. After HangUp, Pump returns
    // at once, and the sleep keeps the loop from spinning.
    if (!Pump(milliseconds(20)) && master_ < 0) {
      usleep(10'000);
    }
  }
  while (Pump(milliseconds(0))) {
  }
  ExitResult result;
  result.ended = true;
  // Only one of the two applies and the other field keeps its default: exit(3) gives code 3 and
  // signal 0.
  if (WIFEXITED(*wait_status_)) result.code = WEXITSTATUS(*wait_status_);
  if (WIFSIGNALED(*wait_status_)) result.signal = WTERMSIG(*wait_status_);
  return result;
}

termios PtySession::Modes() const {
  termios modes{};
  // Asked on the slave side, so this also works after HangUp.
  tcgetattr(slave_, &modes);
  return modes;
}

}  // namespace talwick::testing
