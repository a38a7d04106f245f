#include "shell/import_lines.h"

#include <unistd.h>

#include <optional>

#include "base/files.h"
#include "base/line_splitter.h"
#include "shell/node_arguments.h"

namespace talwick {
namespace {

// Far more than an address of 16 characters and four flags take, in any character set.
constexpr size_t kLongestLine = 256;

}  // namespace

ImportLines ReadImportLines(std::string_view file, const LocaleText& locale) {
  ImportLines lines;
  size_t number = 0;
  auto line = [&](std::string_view text) {
    ++number;
    // Blank: nothing but blanks. A line with a tab is a node, a blank address too.
    if (text.find_first_not_of(' ') == std::string_view::npos || text.front() == '#') return;
    std::string wrong;
    size_t tab = text.find('\t');
    if (text.size() > kLongestLine) {
      wrong = "longer than " + std::to_string(kLongestLine) + " bytes";
    } else if (tab == std::string_view::npos) {
      wrong = "no tab between the address and the flags";
    } else if (std::optional<NodeArguments> node =
                   ConvertNodeArguments(text.substr(0, tab), text.substr(tab + 1), locale, wrong)) {
      lines.nodes.push_back({std::move(node->address), node->flags});
      return;
    }
    lines.wrong += std::string(file) + ":" + std::to_string(number) + ": " + wrong + "\n";
  };
  LineSplitter splitter(kLongestLine, line);
  ByteSink take = [&](std::string_view piece) { splitter.Take(piece); };
  if (file == "-") {
    ReadDescriptorInPieces(STDIN_FILENO, "standard input", take);
  } else {
    ReadNamedFileInPieces(std::string(file), take);
  }
  splitter.Finish();
  return lines;
}

}  // namespace talwick
