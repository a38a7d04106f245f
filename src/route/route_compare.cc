#include "route/route_compare.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "base/files.h"
#include "base/runtime_failure.h"
#include "route/route_changes.h"
#include "route/route_text.h"

namespace talwick {
namespace {

namespace fs = std::filesystem;

// The file's bytes, pulled a piece at a time as the comparison needs them, in the form
// compared.
class FileBytes {
 public:
  FileBytes(const fs::path& path, LineForm form) : path_(path) {
    fd_ = OpenRegularFile(path, O_RDONLY);
    if (fd_ < 0) throw RuntimeFailure("cannot open " + path.string() + ": " + std::strerror(errno));
    if (form == LineForm::kWithoutTrailingBlanks) form_ = std::make_unique<BackupForm>(append_);
  }
  ~FileBytes() { ::close(fd_); }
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
    ssize_t n;
    do {
      n = ::read(fd_, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw RuntimeFailure("cannot read " + path_.string() + ": " + std::strerror(errno));
    std::string_view piece(buffer, static_cast<size_t>(n));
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

  fs::path path_;
  int fd_ = -1;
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

std::optional<size_t> FirstDifferingLine(const fs::path& file, std::string_view SystemAddress,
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
