#include "route/route_compare.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "route/route_changes.h"
#include "route/route_text.h"

namespace talwick {
namespace {

// The file's bytes, pulled a piece at a time as the comparison needs them, in the form
// compared.
class FileBytes {
 public:
  FileBytes(const ReadFile& file, LineForm form) : file_(file) {
    if (form == LineForm::kWithoutTrailingBlanks) form_ = std::make_unique<BackupForm>(append_);
  }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // What is there to compare next; empty at the end of the file.
  std::string_view Available() {
    while (at_ == bytes_.size() && !ended_) Refill();
    return std::string_view(bytes_).substr(at_);
  }
  void Consume(size_t n) { at_ += n; }

 private:
  void Refill() {
    bytes_.clear();
    at_ = 0;
    char buffer[65536];
    size_t n = file_.ReadAt(buffer, sizeof buffer, offset_);
    offset_ += static_cast<off_t>(n);
    std::string_view piece(buffer, n);
    if (!form_) {
      bytes_.append(piece);
      ended_ = n == 0;
      return;
    }
    if (n == 0) {
      form_->Finish();
      ended_ = true;
    } else {
      form_->Take(piece);
    }
  }

  const ReadFile& file_;
  off_t offset_ = 0;
  std::string bytes_;
  size_t at_ = 0;
  bool ended_ = false;
  ByteSink append_ = [this](std::string_view piece) { bytes_.append(piece); };
  std::unique_ptr<BackupForm> form_;
};

// Takes the expected text in pieces and compares it with the file's as far as it goes.
class Comparison {
 public:
  explicit Comparison(FileBytes& file) : file_(file) {}

  void Take(std::string_view expected) {
    while (!differs_ && !expected.empty()) {
      std::string_view actual = file_.Available();
      if (actual.empty()) {
        differs_ = true;  // the file ends early
        return;
      }
      size_t n = std::min(actual.size(), expected.size());
      // Nearly always the same: one quick comparison, the search only where they differ.
      size_t same = n;
      if (std::memcmp(expected.data(), actual.data(), n) != 0) {
        same = static_cast<size_t>(
            std::mismatch(expected.begin(), expected.begin() + n, actual.begin()).first -
            expected.begin());
      }
      line_ += static_cast<size_t>(std::count(expected.begin(), expected.begin() + same, '\n'));
      if (same < n) {
        differs_ = true;
        return;
      }
      file_.Consume(n);
      expected.remove_prefix(n);
    }
  }
  std::optional<size_t> Result() {
    if (!differs_ && !file_.Available().empty()) differs_ = true;  // the file goes on
    if (!differs_) return std::nullopt;
    return line_;
  }

 private:
  FileBytes& file_;
  bool differs_ = false;
  size_t line_ = 1;
};

}  // namespace

std::optional<size_t> FirstDifferingLine(const ReadFile& file, std::string_view SystemAddress,
                                         std::string_view BbsName,
                                         std::span<const NodeRecord> nodes, LineForm form) {
  FileBytes actual(file, form);
  Comparison comparison(actual);
  ByteSink compare = [&](std::string_view piece) { comparison.Take(piece); };
  if (form == LineForm::kAsWritten) {
    WriteRouteText(SystemAddress, BbsName, nodes, compare);
  } else {
    BackupForm expected(compare);
    WriteRouteText(SystemAddress, BbsName, nodes,
                   [&](std::string_view piece) { expected.Take(piece); });
    expected.Finish();
  }
  return comparison.Result();
}

}  // namespace talwick
