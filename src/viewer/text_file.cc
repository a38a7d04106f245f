#include "viewer/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/runtime_failure.h"
#include "viewer/page_text.h"

namespace talwick {
namespace {

// Every 32nd line start is kept: a few hundred kilobytes for a million lines, and no
// more than 31 lines to step over to find any line.
constexpr size_t kStride = 32;
constexpr size_t kIndexStep = 64 * 1024;
constexpr size_t kReadStep = 16 * 1024;
constexpr size_t kSearchStep = 256 * 1024;
// How far back from the end the last lines are looked for.
constexpr std::uint64_t kTailReach = 4 * 1024 * 1024;

void Fold(std::string& bytes) {
  for (char& c : bytes) c = FoldedCase(c);
}

// Where `needle` starts in `bytes` from `from` on; npos when nowhere.
size_t FindBytes(std::string_view bytes, std::string_view needle, size_t from = 0) {
  if (from > bytes.size()) return std::string_view::npos;
  const void* hit =
      ::memmem(bytes.data() + from, bytes.size() - from, needle.data(), needle.size());
  return hit == nullptr ? std::string_view::npos
                        : static_cast<size_t>(static_cast<const char*>(hit) - bytes.data());
}

// The columns a byte at column `col` takes up to: tabs go to the next multiple of 8.
size_t NextColumn(char c, size_t col) {
  return c == '\t' ? (col / kTabWidth + 1) * kTabWidth : col + 1;
}

// Cuts one line to a window of columns as its bytes come, keeping no more than the
// window and its margins whatever the line's length.
class LineCutter {
 public:
  explicit LineCutter(const ColumnWindow& window)
      : window_(window), lead_(window.margin, '\0'), lead_cols_(window.margin, 0) {}

  void Take(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size() && !done_; ++i) TakeByte(bytes[i]);
  }
  // The window and its margin are full: the rest of the line is not shown.
  bool filled() const { return done_; }
  // The line has ended, with a line end or with the file: the CR of a CR LF, when the
  // window holds it, goes.
  LinePiece End(bool line_end) {
    if (line_end && started_ && !done_ && !piece_.text.empty() && piece_.text.back() == '\r') {
      piece_.text.pop_back();
    }
    return std::move(piece_);
  }

 private:
  void TakeByte(char c) {
    size_t next = NextColumn(c, col_);
    if (!started_ && next > window_.from) Start();
    if (!started_) {
      Remember(c);
    } else if (col_ < End(window_)) {
      piece_.text += c;
    } else if (after_ < window_.margin) {
      piece_.text += c;
      ++after_;
    } else {
      done_ = true;
    }
    col_ = next;
  }
  static size_t End(const ColumnWindow& window) {
    return window.width > std::numeric_limits<size_t>::max() - window.from
               ? std::numeric_limits<size_t>::max()
               : window.from + window.width;
  }
  // The byte before the window, kept in a ring as long as the margin.
  void Remember(char c) {
    if (lead_.empty()) return;
    lead_[next_lead_] = c;
    lead_cols_[next_lead_] = col_;
    next_lead_ = (next_lead_ + 1) % lead_.size();
    held_ = std::min(held_ + 1, lead_.size());
  }
  void Start() {
    started_ = true;
    piece_.col = col_;
    size_t oldest = (next_lead_ + lead_.size() - held_) % std::max<size_t>(lead_.size(), 1);
    for (size_t k = 0; k < held_; ++k) {
      size_t at = (oldest + k) % lead_.size();
      if (k == 0) piece_.col = lead_cols_[at];
      piece_.text += lead_[at];
    }
  }

  ColumnWindow window_;
  std::string lead_;
  std::vector<size_t> lead_cols_;
  size_t next_lead_ = 0;
  size_t held_ = 0;
  size_t col_ = 0;
  size_t after_ = 0;
  bool started_ = false;
  bool done_ = false;
  LinePiece piece_;
};

std::vector<std::string> Texts(std::vector<LinePiece> pieces) {
  std::vector<std::string> texts;
  for (LinePiece& piece : pieces) texts.push_back(std::move(piece.text));
  return texts;
}

}  // namespace

TextFile::TextFile(int fd, Reopen reopen) : fd_(fd), reopen_(std::move(reopen)) {
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) info.st_size = 0;
  Restart(info);
}

void TextFile::Restart(const struct stat& info) {
  size_ = static_cast<std::uint64_t>(info.st_size);
  modified_ = info.st_mtim;
  inode_ = info.st_ino;
  device_ = info.st_dev;
  indexed_to_ = 0;
  known_lines_ = size_ > 0 ? 1 : 0;
  checkpoints_.clear();
  if (size_ > 0) checkpoints_.push_back(0);
}

TextFile::~TextFile() { ::close(fd_); }

std::string TextFile::ReadAt(std::uint64_t offset, size_t size) {
  if (offset >= size_) return {};
  size = static_cast<size_t>(std::min<std::uint64_t>(size, size_ - offset));
  std::string bytes(size, '\0');
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::pread(fd_, bytes.data() + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw RuntimeFailure(std::string("reading the file: ") + std::strerror(errno));
    if (n == 0) break;  // the file was cut short since it was opened
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

void TextFile::AddLineEnds(std::string_view bytes, std::uint64_t from) {
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', end - p)));) {
    ++p;
    std::uint64_t start = from + static_cast<std::uint64_t>(p - begin);
    if (start >= size_) break;  // a line end as the file's last byte starts no line
    if (known_lines_ % kStride == 0) checkpoints_.push_back(start);
    ++known_lines_;
  }
}

void TextFile::IndexStep() {
  if (indexed()) return;
  std::string bytes = ReadAt(indexed_to_, kIndexStep);
  if (bytes.empty()) {
    size_ = indexed_to_;  // shorter than it was: what was read is the file
    return;
  }
  AddLineEnds(bytes, indexed_to_);
  indexed_to_ += bytes.size();
}

void TextFile::IndexThrough(size_t line) {
  while (known_lines_ <= line && !indexed()) IndexStep();
}

void TextFile::IndexThrough(size_t line, Deadline until) {
  while (known_lines_ <= line && !indexed() && std::chrono::steady_clock::now() < until) {
    IndexStep();
  }
}

bool TextFile::IndexUntil(Deadline until) {
  while (!indexed() && std::chrono::steady_clock::now() < until) IndexStep();
  return indexed();
}

size_t TextFile::LineOfByte(std::uint64_t offset) { return *LineOfByte(offset, Deadline::max()); }

std::optional<size_t> TextFile::LineOfByte(std::uint64_t offset, Deadline until) {
  while (!indexed() && indexed_to_ <= offset) {
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    IndexStep();
  }
  if (size_ == 0) return 0;
  return LineAt(std::min(offset, size_ - 1));
}

size_t TextFile::LineCount() {
  while (!indexed()) IndexStep();
  return known_lines_;
}

std::uint64_t TextFile::StartOf(size_t line) {
  IndexThrough(line);
  return line < known_lines_ ? LineStart(line) : size_;
}

std::uint64_t TextFile::LineStart(size_t line) {
  std::uint64_t at = checkpoints_[line / kStride];
  for (size_t skip = line % kStride; skip > 0;) {
    std::string bytes = ReadAt(at, kReadStep);
    if (bytes.empty()) break;
    size_t pos = 0;
    while (skip > 0 && (pos = bytes.find('\n', pos)) != std::string::npos) {
      ++pos;
      --skip;
    }
    at += skip == 0 ? pos : bytes.size();
  }
  return at;
}

size_t TextFile::LineAt(std::uint64_t offset) {
  auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), offset);
  size_t index = static_cast<size_t>(after - checkpoints_.begin()) - 1;
  size_t line = index * kStride;
  for (std::uint64_t at = checkpoints_[index]; at < offset;) {
    std::string bytes =
        ReadAt(at, static_cast<size_t>(std::min<std::uint64_t>(kReadStep, offset - at)));
    if (bytes.empty()) break;
    line += static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    at += bytes.size();
  }
  return line;
}

std::vector<LinePiece> TextFile::ReadLines(size_t first, size_t count, const ColumnWindow& window) {
  if (count == 0) return {};
  IndexThrough(first + count - 1, std::chrono::steady_clock::now() + kLookTime);
  if (first >= known_lines_) return {};
  size_t open_line = indexed() ? std::string::npos : known_lines_ - 1 - first;
  return ReadLinesFrom(LineStart(first), std::min(count, known_lines_ - first), window, open_line);
}

std::vector<std::string> TextFile::ReadLines(size_t first, size_t count, size_t keep) {
  return Texts(ReadLines(first, count, ColumnWindow{0, keep, 0}));
}

std::vector<std::string> TextFile::ReadTail(size_t count, size_t keep) {
  return Texts(ReadTail(count, ColumnWindow{0, keep, 0}));
}

std::vector<LinePiece> TextFile::ReadTail(size_t count, const ColumnWindow& window) {
  if (count == 0 || size_ == 0) return {};
  // Back from the end to the line end before the first of the lines wanted: the count-th
  // one found, since a line end as the last byte ends the last line and starts none.
  std::uint64_t end = size_;
  std::uint64_t start = 0;
  size_t ends = 0;
  bool last_byte = true;
  while (end > 0) {
    std::uint64_t begin = end > kReadStep ? end - kReadStep : 0;
    std::string bytes = ReadAt(begin, static_cast<size_t>(end - begin));
    size_t pos = bytes.size();
    while (pos > 0 && ends < count) {
      if (bytes[--pos] == '\n' && !(last_byte && begin + pos == size_ - 1)) ++ends;
      last_byte = false;
    }
    if (ends == count) {
      start = begin + pos + 1;
      break;
    }
    end = begin;
    if (size_ - end >= kTailReach) {
      start = end;  // longer lines than a screen could show whole
      break;
    }
  }
  return ReadLinesFrom(start, count, window, std::string::npos);
}

std::vector<LinePiece> TextFile::ReadLinesFrom(std::uint64_t at, size_t count,
                                               const ColumnWindow& window, size_t open_line) {
  std::vector<LinePiece> lines;
  LineCutter line(window);
  bool begun = false;  // some of the line came
  while (lines.size() < count) {
    std::string bytes = ReadAt(at, kReadStep);
    if (bytes.empty()) {
      if (begun) lines.push_back(line.End(false));  // the last line, without an end
      break;
    }
    std::string_view rest = bytes;
    while (!rest.empty() && lines.size() < count) {
      size_t end = rest.find('\n');
      line.Take(rest.substr(0, end));
      begun = true;
      if (lines.size() == open_line && line.filled()) {
        lines.push_back(line.End(false));  // where it ends is not known yet
        return lines;
      }
      if (end == std::string_view::npos) break;
      lines.push_back(line.End(true));
      line = LineCutter(window);
      begun = false;
      rest.remove_prefix(end + 1);
    }
    at += bytes.size();
  }
  return lines;
}

size_t TextFile::ColumnAt(size_t line, std::uint64_t offset) {
  size_t col = 0;
  for (std::uint64_t at = LineStart(line); at < offset;) {
    std::string bytes =
        ReadAt(at, static_cast<size_t>(std::min<std::uint64_t>(kReadStep, offset - at)));
    if (bytes.empty()) break;
    for (char c : bytes) col = NextColumn(c, col);
    at += bytes.size();
  }
  return col;
}

TextFile::Change TextFile::Recheck() {
  if (reopen_) {
    int fd = reopen_(device_, inode_);
    struct stat named {};
    if (fd >= 0 && ::fstat(fd, &named) == 0 && S_ISREG(named.st_mode) &&
        (named.st_ino != inode_ || named.st_dev != device_)) {
      ::close(fd_);
      fd_ = fd;
      Restart(named);
      return Change::kRewritten;
    }
    if (fd >= 0) ::close(fd);
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return Change::kNone;
  auto size = static_cast<std::uint64_t>(info.st_size);
  bool touched =
      info.st_mtim.tv_sec != modified_.tv_sec || info.st_mtim.tv_nsec != modified_.tv_nsec;
  if (size == size_) {
    if (!touched) return Change::kNone;
    Restart(info);  // written anew in place: nothing of the index is sure
    return Change::kRewritten;
  }
  modified_ = info.st_mtim;
  if (size > size_) {
    // A line end that was the last byte starts a line now.
    bool ended = size_ > 0 && indexed_to_ == size_ && ReadAt(size_ - 1, 1) == "\n";
    if (size_ == 0 || ended) {
      if (known_lines_ % kStride == 0) checkpoints_.push_back(size_);
      ++known_lines_;
    }
    size_ = size;
    return Change::kLonger;
  }
  // Shorter: the index keeps the checkpoints that still lie inside, and goes on from the
  // last of them.
  size_ = size;
  while (!checkpoints_.empty() && checkpoints_.back() >= size) checkpoints_.pop_back();
  if (checkpoints_.empty() && size > 0) checkpoints_.push_back(0);
  known_lines_ = checkpoints_.empty() ? 0 : (checkpoints_.size() - 1) * kStride + 1;
  indexed_to_ = checkpoints_.empty() ? 0 : checkpoints_.back();
  return Change::kShorter;
}

TextFile::Search TextFile::Find(std::string_view text, size_t from, bool forward,
                                const std::function<bool()>& cancelled) {
  IndexThrough(from + 1);
  size_t count = known_lines_;
  if (text.empty() || count == 0) return {};
  std::string needle(text);
  Fold(needle);
  size_t step = std::max(kSearchStep, 2 * needle.size());
  size_t overlap = needle.size() - 1;
  if (forward) {
    if (from >= count) return {};
    for (std::uint64_t at = LineStart(from); at < size_;) {
      if (cancelled && cancelled()) return {Outcome::kCancelled, 0};
      std::string bytes = ReadAt(at, step);
      if (bytes.size() < needle.size()) break;
      Fold(bytes);
      size_t hit = FindBytes(bytes, needle);
      if (hit != std::string::npos) return {Outcome::kFound, LineOfByte(at + hit), at + hit};
      if (at + bytes.size() >= size_) break;
      at += bytes.size() - overlap;
    }
    return {};
  }
  std::uint64_t end = from + 1 < count ? LineStart(from + 1) : size_;
  while (end >= needle.size()) {
    if (cancelled && cancelled()) return {Outcome::kCancelled, 0};
    std::uint64_t begin = end > step ? end - step : 0;
    std::string bytes = ReadAt(begin, static_cast<size_t>(end - begin));
    Fold(bytes);
    size_t last = std::string::npos;
    for (size_t hit = FindBytes(bytes, needle); hit != std::string::npos;
         hit = FindBytes(bytes, needle, hit + 1)) {
      last = hit;
    }
    if (last != std::string::npos) return {Outcome::kFound, LineOfByte(begin + last), begin + last};
    if (begin == 0) break;
    end = begin + overlap;
  }
  return {};
}

}  // namespace talwick
