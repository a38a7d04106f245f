// What the fault tests share: a snapshot of a directory's files to show that nothing was
// lost, a small tmpfs to fill up or make read-only, and the steps every run goes through.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_script_test_support.h"
#include "e2e_support.h"

namespace talwick::testing {

namespace fs = std::filesystem;

// Every entry of a directory: a file's bytes, "<directory>", or "-> target" for a link.
using FileSnapshot = std::map<std::string, std::string>;

// The lock file of a talwick at work (or of one killed at work) is no file of the sysop's:
// it is left out.
inline FileSnapshot TakeSnapshot(const fs::path& dir) {
  FileSnapshot snapshot;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name == ".talwick.lock") continue;
    if (entry.is_symlink()) {
      snapshot[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      snapshot[name] = "<directory>";
    } else {
      snapshot[name] = ReadFile(entry.path());
    }
  }
  return snapshot;
}

// Compares two snapshots and names each difference without printing whole files.
inline ::testing::AssertionResult SameFiles(const FileSnapshot& want, const FileSnapshot& got) {
  std::string differences;
  for (const auto& [name, bytes] : want) {
    auto found = got.find(name);
    if (found == got.end()) {
      differences += "\n  " + name + " is gone";
    } else if (found->second != bytes) {
      auto [w, g] =
          std::mismatch(bytes.begin(), bytes.end(), found->second.begin(), found->second.end());
      differences += "\n  " + name + " differs: " + std::to_string(bytes.size()) +
                     " bytes wanted, " + std::to_string(found->second.size()) +
                     " found, first difference at byte " + std::to_string(w - bytes.begin());
    }
  }
  for (const auto& [name, bytes] : got) {
    if (!want.count(name)) {
      differences += "\n  " + name + " is new (" + std::to_string(bytes.size()) + " bytes)";
    }
  }
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the directory is not as it should be:" << differences;
}

// One record of NODE.DAT: the address filled with blanks to 16, then the four flags.
inline std::string NodeBytes(std::string_view address, std::string_view flags = "yyyy") {
  std::string bytes(address.substr(0, 16));
  bytes.resize(16, ' ');
  bytes += flags;
  return bytes;
}

// `count` records with the addresses 1:1/1, 1:1/2, ...
inline std::string NumberedNodes(int count, std::string_view flags = "ynyn") {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(count) * 20);
  for (int i = 1; i <= count; ++i) bytes += NodeBytes("1:1/" + std::to_string(i), flags);
  return bytes;
}

// Starts talwick (or another program) in `dir` on an 80x25 terminal.
inline std::unique_ptr<PtySession> StartIn(const fs::path& dir, std::vector<std::string> args = {},
                                           fs::path program = TALWICK_BINARY) {
  PtyOptions options;
  options.program = std::move(program);
  options.args = std::move(args);
  options.dir = dir;
  return std::make_unique<PtySession>(options);
}

// Waits for the error trap's message: the red headline and the green request.
inline bool WaitForTrap(PtySession& s, milliseconds timeout = kDefaultTimeout) {
  return s.WaitUntil(
      [&] {
        return s.CellText(9, 23, 20) == "There was a Error On" &&
               s.CellText(21, 23, 29) == "Hit Space Bar to Continue....";
      },
      timeout);
}

// The terminal as the program must leave it on every way out.
inline void ExpectTerminalRestored(PtySession& s) {
  termios modes = s.Modes();
  EXPECT_TRUE(modes.c_lflag & ICANON) << "line editing not restored";
  EXPECT_TRUE(modes.c_lflag & ECHO) << "echo not restored";
  EXPECT_EQ(s.Pen(), (PcColour{7, 0, false})) << "colours not reset";
  EXPECT_TRUE(s.CursorVisible()) << "cursor left hidden";
  EXPECT_FALSE(s.AltScreen()) << "the shell's screen not given back";
}

// The trap ends the program on the space bar with status 0 and the terminal restored.
inline void ExpectEndsOnSpace(PtySession& s) {
  s.Type(" ");
  ExitResult result = s.WaitExit();
  ASSERT_TRUE(result.ended) << s.ScreenText();
  EXPECT_EQ(result.code, 0) << result.Describe();
  ExpectTerminalRestored(s);
}

// The three lines the trap appends to error.txt.
inline ::testing::AssertionResult IsOneLogEntry(std::string_view entry) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < entry.size();) {
    size_t end = entry.find("\r\n", at);
    if (end == std::string_view::npos)
      return ::testing::AssertionFailure() << "no CR LF at the end";
    lines.emplace_back(entry.substr(at, end - at));
    at = end + 2;
  }
  if (lines.size() != 3 || lines[0].rfind("There was a Error On ", 0) != 0 ||
      lines[1] != "Possible Problem...Could Not Find all Nessary files!" ||
      lines[2] != std::string(55, '*')) {
    return ::testing::AssertionFailure() << "not a log entry: " << ::testing::PrintToString(entry);
  }
  return ::testing::AssertionSuccess();
}

// A tmpfs of a few pages mounted over a fresh directory; the program's files go in its
// subdirectory `dir()`, a filler file beside it takes up the room a test wants gone.
// Unmounted when it ends (lazily when something still holds it).
class SmallDisk {
 public:
  static constexpr long kPage = 4096;

  // Whether mounting can work here; tests skip when it cannot.
  static bool Possible() { return ::geteuid() == 0; }

  explicit SmallDisk(long pages) {
    std::string options = "size=" + std::to_string(pages * kPage) + ",mode=0755";
    if (::mount("tmpfs", root_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why_not_ = std::string("cannot mount a tmpfs here (root without the right to mount?): ") +
                 std::strerror(errno);
      return;
    }
    mounted_ = true;
    fs::create_directory(dir());
  }
  ~SmallDisk() {
    if (mounted_ && ::umount2(root_.path().c_str(), 0) != 0) {
      ::umount2(root_.path().c_str(), MNT_DETACH);
    }
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  fs::path dir() const { return root_.path() / "bbs"; }
  fs::path File(std::string_view name) const { return dir() / name; }

  long FreePages() const {
    struct statvfs info {};
    ::statvfs(root_.path().c_str(), &info);
    return static_cast<long>(info.f_bavail * info.f_frsize / kPage);
  }

  // Gives back the room the filler took.
  void Unfill() { fs::remove(root_.path() / "filler"); }

  // Fills the disk so that exactly `pages` pages stay free (a filler made before is
  // made anew).
  void LeaveFree(long pages) {
    Unfill();
    fs::path filler = root_.path() / "filler";
    long take = FreePages() - pages;
    ASSERT_GE(take, 0) << "the disk is too small for the test's files";
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    int failed = take > 0 ? ::posix_fallocate(fd, 0, take * kPage) : 0;
    ::close(fd);
    ASSERT_EQ(failed, 0) << std::strerror(failed);
    ASSERT_EQ(FreePages(), pages);
  }

  void RemountReadOnly() {
    ASSERT_EQ(::mount("tmpfs", root_.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
  }

 private:
  TempDir root_;
  bool mounted_ = false;
  std::string why_not_;
};

// Runs the Make command in `dir` to its end (keys typed ahead cut the pause short) and
// gives the route file it wrote: the new file a test expects.
inline std::string MakeRouteFileIn(const fs::path& dir) {
  std::unique_ptr<PtySession> s = StartIn(dir);
  s->Type(Keys().Choose("M").Confirm("Y").Choose("Q").bytes());
  ExitResult result = s->WaitExit(milliseconds(60000));
  EXPECT_EQ(result.code, 0) << result.Describe() << "\n" << s->ScreenText();
  return ReadFile(dir / "ROUTE.FD");
}

}  // namespace talwick::testing
