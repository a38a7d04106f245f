#include "shell/import_lines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <unordered_map>

#include "base/files.h"
#include "base/line_splitter.h"
#include "base/runtime_failure.h"
#include "base/text.h"
#include "nodes/node_list.h"
#include "shell/node_arguments.h"

namespace talwick {
namespace {

// Far more than an address of 16 characters and four flags take, in any character set.
constexpr size_t kLongestLine = 256;

std::string Refusal(std::string_view file, std::string_view what) {
  return std::string(file == "-" ? "standard input" : file) + ": " + std::string(what) +
         ": nothing imported";
}

[[noreturn]] void TooLarge(std::string_view file, std::string_view size) {
  throw RuntimeFailure(Refusal(file, std::string(size) + ", past the 64 MiB an import reads"));
}

// A regular file is measured before a byte is read.
void CheckSize(std::string_view file) {
  struct stat info {};
  int got = file == "-" ? ::fstat(STDIN_FILENO, &info) : ::stat(std::string(file).c_str(), &info);
  if (got == 0 && S_ISREG(info.st_mode) && static_cast<size_t>(info.st_size) > kImportMaxBytes) {
    TooLarge(file, std::to_string(info.st_size) + " bytes");
  }
}

// The lines as they come, checked one by one.
class LineReader {
 public:
  LineReader(std::string_view file, const LocaleText& locale) : file_(file), locale_(locale) {}

  void Take(std::string_view text) {
    if (++number_ > kImportMaxLines) {
      throw RuntimeFailure(Refusal(file_, "more than 1,000,000 lines"));
    }
    // Blank: nothing but blanks. A line with a tab is a node, a blank address too.
    if (text.find_first_not_of(' ') == std::string_view::npos || text.front() == '#') return;
    std::string wrong;
    size_t tab = text.find('\t');
    if (text.size() > kLongestLine) {
      wrong = "longer than " + std::to_string(kLongestLine) + " bytes";
    } else if (tab == std::string_view::npos) {
      wrong = "no tab between the address and the flags";
    } else if (std::optional<NodeArguments> node = ConvertNodeArguments(
                   text.substr(0, tab), text.substr(tab + 1), AddressUse::kNew, locale_, wrong)) {
      Keep(std::move(*node), wrong);
    }
    if (!wrong.empty()) Wrong(wrong);
  }

  ImportLines Finish() { return std::move(lines_); }

 private:
  // One node a line: a list holds each address once, and a second line of it, in any
  // letter case, is a mistake of whoever edited the file, not a change to merge.
  void Keep(NodeArguments node, std::string& wrong) {
    // More distinct nodes than a list holds cannot all go in: the import fails for that
    // at the end, and nothing past them is needed to say so.
    if (lines_.nodes.size() > static_cast<size_t>(kMaxNodes)) return;
    auto [it, fresh] = first_line_.emplace(UpperCase(StoredAddress(node.address)), number_);
    if (!fresh) {
      wrong = "same address as line " + std::to_string(it->second) + ", letter case aside";
      return;
    }
    lines_.nodes.push_back({std::move(node.address), node.flags});
  }

  void Wrong(std::string_view why) {
    if (lines_.wrong.size() < kImportWrongLinesNamed) {
      lines_.wrong.push_back(std::string(file_) + ":" + std::to_string(number_) + ": " +
                             std::string(why));
    } else {
      ++lines_.more_wrong;
    }
  }

  std::string_view file_;
  const LocaleText& locale_;
  size_t number_ = 0;
  std::unordered_map<std::string, size_t> first_line_;  // upper-cased address -> its line
  ImportLines lines_;
};

}  // namespace

ImportLines ReadImportLines(std::string_view file, const LocaleText& locale) {
  CheckSize(file);
  LineReader reader(file, locale);
  LineSplitter splitter(kLongestLine, [&](std::string_view text) { reader.Take(text); });
  size_t bytes = 0;
  ByteSink take = [&](std::string_view piece) {
    bytes += piece.size();
    if (bytes > kImportMaxBytes) {
      TooLarge(file, "more than " + std::to_string(kImportMaxBytes) + " bytes");
    }
    splitter.Take(piece);
  };
  if (file == "-") {
    ReadDescriptorInPieces(STDIN_FILENO, "standard input", take);
  } else {
    ReadNamedFileInPieces(std::string(file), take);
  }
  splitter.Finish();
  return reader.Finish();
}

}  // namespace talwick
