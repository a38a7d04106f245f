// The viewer's status line.
#include <algorithm>
#include <string>
#include <vector>

#include "viewer/pager_state.h"

namespace talwick {
namespace {

using Mode = PagerState::Mode;

// `text` cut to `cols`, its end kept.
std::string KeepEnd(std::string text, size_t cols) {
  if (text.size() > cols) text.erase(0, text.size() - cols);
  return text;
}

// The top line's number, in shorter and shorter forms for narrower screens: "line 101 of
// 1000", "101 of 1000", "101/1000", "101". The count of lines is left out while it is not
// known. Only the top line is given: a line down then changes a digit or two of the status
// line, not two numbers.
std::vector<std::string> LineForms(size_t top, size_t count, bool counted) {
  std::string line = std::to_string(top + 1);
  std::vector<std::string> forms;
  if (counted) {
    std::string of = std::to_string(count);
    forms = {"line " + line + " of " + of, line + " of " + of, line + "/" + of};
  } else {
    forms = {"line " + line};
  }
  forms.push_back(line);
  return forms;
}

// The status line: the name, the top line's number, the columns and the message, as wide
// as the screen. What goes when it is too wide: the name first, then the columns, then the
// message's end; the line's number goes last, in ever shorter forms.
std::string Fit(const std::string& name, const std::vector<std::string>& where,
                const std::string& columns, const std::string& message, size_t cols) {
  auto join = [](const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
      if (!part.empty()) text += (text.empty() ? "" : "  ") + part;
    }
    return text;
  };
  for (const std::string& parts :
       {join({name, where.front(), columns, message}), join({where.front(), columns, message}),
        join({where.front(), message})}) {
    if (parts.size() <= cols) return parts;
  }
  // With a message, the shortest form that still gives every number, the message cut
  // after it.
  const std::string& whole = where[where.size() > 2 ? where.size() - 2 : 0];
  if (!message.empty() && whole.size() + 3 <= cols) {
    return whole + "  " + message.substr(0, cols - whole.size() - 2);
  }
  for (const std::string& form : where) {
    if (form.size() <= cols) return form;
  }
  return KeepEnd(where.back(), cols);
}

}  // namespace

std::string PagerStatusText(const PagerState& state, TextFile& file) {
  size_t rows = static_cast<size_t>(TextRows(state));
  size_t cols = static_cast<size_t>(state.cols);
  switch (state.mode) {
    case Mode::kTypingSearch:
      return KeepEnd((state.typed_forward ? "/" : "?") + state.typed, cols);
    case Mode::kSkippingLine:
      return KeepEnd(state.typed, cols);
    case Mode::kHelp: {
      size_t count = HelpRows(state.cols).size();
      return Fit("Help", LineForms(state.help_top, count, true), "", "q leaves the help", cols);
    }
    default:
      break;
  }
  std::string message = state.following && state.message.empty()
                            ? std::string("following the end: Ctrl-C stops")
                            : state.message;
  std::vector<std::string> where = {"empty"};
  size_t known = 0;
  if (state.at_end) {
    where = {"end of the file", "end"};
  } else {
    file.IndexThrough(state.top + rows - 1, std::chrono::steady_clock::now() + TextFile::kLookTime);
    known = file.known_lines();
  }
  if (known > 0) {
    where = LineForms(state.top, known, file.indexed());
  }
  if (!state.count.empty()) {
    for (std::string& form : where) form += "  " + state.count;
  }
  std::string columns;
  if (state.shift > 0) {
    columns =
        "columns " + std::to_string(state.shift + 1) + "-" + std::to_string(state.shift + cols);
  }
  return Fit(state.name, where, columns, message, cols);
}

}  // namespace talwick
