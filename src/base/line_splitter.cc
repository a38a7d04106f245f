/*
 * Gathers one line's bytes across pieces until its LF comes, then hands the sink a view that holds
 * only during the call, as the buffer is cleared for the next line.
 */
#include "base/line_splitter.h"

#include <algorithm>

namespace talwick {

void LineSplitter::Take(std::string_view piece) {
  while (!piece.empty()) {
    size_t end = piece.find('\n');
    if (end == std::string_view::npos) {
      Append(piece);
      return;
    }
    Append(piece.substr(0, end));
    Emit();
    piece.remove_prefix(end + 1);
  }
}

void LineSplitter::Finish() {
  if (started_) Emit();
}

void LineSplitter::Append(std::string_view part) {
  started_ = true;
  // With limit 5 seven bytes are kept: were "12345\rX" stored as six, Emit would drop the CR and
  // pass it as "12345".
  size_t room = limit_ + 2 - std::min(line_.size(), limit_ + 2);  // a CR may follow the cut
  line_.append(part.substr(0, std::min(room, part.size())));
}

void LineSplitter::Emit() {
  std::string_view line(line_);
  if (!line.empty() && line.back() == '\r' && line.size() <= limit_ + 1) line.remove_suffix(1);
  if (line.size() > limit_) line = line.substr(0, limit_ + 1);
  sink_(line);
  line_.clear();
  started_ = false;
}

}  // namespace talwick
