// Cuts bytes that come in pieces into lines, for the files read line by line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace talwick {

// Each line is handed on without its LF, and without a CR just before the LF. A line
// longer than `limit` bytes is handed on cut to its first limit+1 bytes, so that no line
// of a damaged file takes more memory than that and a long line is still told apart.
class LineSplitter {
 public:
  using LineSink = std::function<void(std::string_view line)>;
  LineSplitter(size_t limit, LineSink sink) : limit_(limit), sink_(std::move(sink)) {}

  void Take(std::string_view piece);
  // After the last piece: hands on a last line that had no LF.
  void Finish();

 private:
  void Append(std::string_view part);
  void Emit();

  size_t limit_;
  LineSink sink_;
  std::string line_;
  bool started_ = false;  // bytes of a line not yet handed on
};

}  // namespace talwick
