// The viewed file, left on disk: an index of line starts made in one pass, and the text
// read as it is shown or searched, so a file of any size costs little memory.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talwick {

// The columns of a line to read: from column `from` (tabs expanded), `width` of them,
// and `margin` bytes on either side, for a hit that reaches into them from outside.
struct ColumnWindow {
  size_t from = 0;
  size_t width = std::numeric_limits<size_t>::max();
  size_t margin = 0;
};

// What was read of a line: its text from the byte that starts at column `col`.
struct LinePiece {
  std::string text;
  size_t col = 0;
  friend bool operator==(const LinePiece&, const LinePiece&) = default;
};

class TextFile {
 public:
  using Deadline = std::chrono::steady_clock::time_point;
  // How long a screen waits for the index before it is drawn with what is known.
  static constexpr std::chrono::milliseconds kLookTime{20};

  // Takes over `fd`, open for reading. The size is the file's when opened; nothing is
  // read yet. Lines end with LF or CR LF; a last line without an end counts too.
  // `reopen` opens the file now at the file's name when that is another file than the
  // one of the device and inode given (-1 when it is the same or cannot be opened): a
  // file put in the name's place is noticed, and read instead.
  using Reopen = std::function<int(dev_t device, ino_t inode)>;
  explicit TextFile(int fd, Reopen reopen = {});
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // One step of the index pass (some tens of kilobytes); nothing once the end is reached.
  void IndexStep();
  bool indexed() const { return indexed_to_ >= size_; }
  // The lines whose start is known so far: all of them once indexed().
  size_t known_lines() const { return known_lines_; }
  // Indexes on until line `line` (from 0) is known or the file has ended.
  void IndexThrough(size_t line);
  // The same, but no longer than until `until`: what is drawn or answered at once.
  void IndexThrough(size_t line, Deadline until);
  // Indexes on until the end or until `until`; true when the whole file is indexed.
  bool IndexUntil(Deadline until);
  // The line that byte `offset` lies in (the last line for an offset past the end).
  size_t LineOfByte(std::uint64_t offset);
  // The same, when the index comes so far by `until`.
  std::optional<size_t> LineOfByte(std::uint64_t offset, Deadline until);
  // Every line of the file; indexes the rest first.
  size_t LineCount();
  // The file's size as last looked at.
  std::uint64_t size() const { return size_; }
  // The byte where line `line` starts; the file's size for a line past its end.
  std::uint64_t StartOf(size_t line);

  // Up to `count` lines from line `first`, their ends removed, each cut to `window`.
  // Only the columns asked for are kept, however long a line is. Indexes no longer than
  // a screen may wait: lines not yet reached by then are left out.
  std::vector<LinePiece> ReadLines(size_t first, size_t count, const ColumnWindow& window);
  // The same, from column 0 on, `keep` columns of each.
  std::vector<std::string> ReadLines(size_t first, size_t count, size_t keep);

  // The last `count` lines of the file (all of them when it has fewer), cut as ReadLines
  // cuts them. Needs no index: read back from the end, a few megabytes at most; lines
  // longer than that are shown from within.
  std::vector<LinePiece> ReadTail(size_t count, const ColumnWindow& window);
  std::vector<std::string> ReadTail(size_t count, size_t keep);

  // The column (tabs expanded) where the byte `offset` of the file stands in its line,
  // line `line`.
  size_t ColumnAt(size_t line, std::uint64_t offset);

  // What the file did since it was last looked at, found by its size, its modification
  // time and the file at its name.
  enum class Change { kNone, kShorter, kLonger, kRewritten };
  // Looks at the file again: when shorter, the index forgets the lines beyond its end;
  // when longer, the index pass goes on into what was added; when written anew at the
  // same size, or another file put at its name, the index starts again.
  Change Recheck();

  enum class Outcome { kFound, kNotFound, kCancelled };
  struct Search {
    Outcome outcome = Outcome::kNotFound;
    size_t line = 0;           // the line of the hit, when found
    std::uint64_t offset = 0;  // the byte of the file where the hit starts
  };
  // The nearest line holding `text` (ASCII letters without regard to case) at or after
  // line `from`, or at or before it when not `forward`. `cancelled` is asked between
  // stretches of the file; when it says yes the search stops.
  Search Find(std::string_view text, size_t from, bool forward,
              const std::function<bool()>& cancelled);

 private:
  // Byte offset where line `line` starts; the line must be known.
  std::uint64_t LineStart(size_t line);
  // The line that byte `offset` lies in; the file must be indexed.
  size_t LineAt(std::uint64_t offset);
  // Reads up to `size` bytes at `offset`, fewer only at the end of the file.
  std::string ReadAt(std::uint64_t offset, size_t size);
  // The lines that start at or after `offset`, cut to `window`. The line numbered
  // `open_line` from there (npos: none) is the last whose start the index knows, before
  // the index is done: its end is not looked for once its window is filled.
  std::vector<LinePiece> ReadLinesFrom(std::uint64_t offset, size_t count,
                                       const ColumnWindow& window, size_t open_line);
  // The index forgotten: the file is read again from its start.
  void Restart(const struct stat& info);
  // Offsets of the line ends (LF) in [from, from + bytes.size()) of `bytes`.
  void AddLineEnds(std::string_view bytes, std::uint64_t from);

  int fd_;
  Reopen reopen_;
  struct timespec modified_ {};
  ino_t inode_ = 0;
  dev_t device_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t indexed_to_ = 0;
  size_t known_lines_ = 0;
  // The start of every kStride-th line: line i * kStride starts at checkpoints_[i].
  std::vector<std::uint64_t> checkpoints_;
};

}  // namespace talwick
