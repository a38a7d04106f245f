// The program's file names holding what is not a regular file, and the owners of the
// files it replaces or makes: a device, FIFO, socket or directory goes to the error trap
// untouched; a replaced file stays its owner's, a new one is owned as NODE.DAT is.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fault_support.h"
#include "prompt_steps.h"

namespace talwick::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRoute = "; the route file of yesterday\r\n";

// What stands under a name instead of a regular file. The devices are made in the
// test's own directory (only root may): a test never points the program at the
// machine's own.
enum class Odd { kDevice, kLinkToDevice, kFifo, kSocket, kDirectory };

// The null device's numbers, for the device the test makes.
const dev_t kNullDevice = makedev(1, 3);

const char* Describe(Odd odd) {
  switch (odd) {
    case Odd::kDevice:
      return "a device";
    case Odd::kLinkToDevice:
      return "a link to a device";
    case Odd::kFifo:
      return "a FIFO";
    case Odd::kSocket:
      return "a socket";
    case Odd::kDirectory:
      return "a directory";
  }
  return "?";
}

::testing::AssertionResult Make(Odd odd, const fs::path& path) {
  int made = 0;
  switch (odd) {
    case Odd::kDevice:
      made = ::mknod(path.c_str(), S_IFCHR | 0666, kNullDevice);
      break;
    case Odd::kLinkToDevice:
      made = ::mknod((path.parent_path() / "device").c_str(), S_IFCHR | 0666, kNullDevice);
      if (made == 0) made = ::symlink("device", path.c_str());
      break;
    case Odd::kFifo:
      made = ::mkfifo(path.c_str(), 0644);
      break;
    case Odd::kSocket: {
      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::string name = path.string();
      if (name.size() >= sizeof address.sun_path) return ::testing::AssertionFailure() << name;
      name.copy(address.sun_path, name.size());
      made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
      ::close(fd);
      break;
    }
    case Odd::kDirectory:
      made = ::mkdir(path.c_str(), 0755);
      break;
  }
  if (made == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "cannot make " << path << ": " << std::strerror(errno);
}

// Whether the odd thing is still there as it was made.
::testing::AssertionResult StillThere(Odd odd, const fs::path& path) {
  fs::file_type type = fs::symlink_status(path).type();
  bool same = false;
  switch (odd) {
    case Odd::kDevice:
      same = type == fs::file_type::character;
      break;
    case Odd::kLinkToDevice:
      same = type == fs::file_type::symlink && fs::read_symlink(path) == "device" &&
             fs::symlink_status(path.parent_path() / "device").type() == fs::file_type::character;
      break;
    case Odd::kFifo:
      same = type == fs::file_type::fifo;
      break;
    case Odd::kSocket:
      same = type == fs::file_type::socket;
      break;
    case Odd::kDirectory:
      same = type == fs::file_type::directory && fs::is_empty(path);
      break;
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path.filename() << " was changed or replaced";
}

class OddFilesTest : public ::testing::Test {
 protected:
  fs::path File(std::string_view name) const { return dir_->path() / name; }

  // A fresh directory with a configuration, three nodes and a route file.
  void Fresh() {
    dir_ = std::make_unique<ScratchDir>();
    WriteFile(File("TALWICK.CFG"), kConfig);
    WriteFile(File("NODE.DAT"), NumberedNodes(3));
    WriteFile(File("ROUTE.FD"), kRoute);
  }

  std::unique_ptr<ScratchDir> dir_;
};

TEST_F(OddFilesTest, WhatIsNotARegularFileGoesToTheTrapAndStaysAsItWas) {
  struct Name {
    std::string name;
    const char* keys;            // what leads to the name's first use
    std::string_view changed{};  // the one file rightly changed before it
  };
  const Name names[] = {
      {"TALWICK.CFG", ""},                                     // read at the start
      {"RUNIT.BAT", ""},                                       // taken away by every menu pass
      {"NODE.DAT", "M\rY\r"},                                  // read to build the route file
      {"ROUTE.FD", "M\rY\r"},                                  // replaced by the new one
      {BackupNameToday(), "D\r1:1/2\rY\rY\rY\r", "NODE.DAT"},  // the drop's backup
      {"error.txt", ""},  // the trap's log, with no TALWICK.CFG
  };
  for (const Name& name : names) {
    for (Odd odd : {Odd::kDevice, Odd::kLinkToDevice, Odd::kFifo, Odd::kSocket, Odd::kDirectory}) {
      SCOPED_TRACE(name.name + " is " + Describe(odd));
      bool device = odd == Odd::kDevice || odd == Odd::kLinkToDevice;
      if (device && ::geteuid() != 0) continue;  // only root makes devices
      Fresh();
      bool log_is_odd = name.name == "error.txt";
      fs::remove(File(name.name));
      if (log_is_odd) fs::remove(File("TALWICK.CFG"));
      ASSERT_TRUE(Make(odd, File(name.name)));
      std::map<std::string, std::string> regular;
      for (std::string_view kept : {"TALWICK.CFG", "NODE.DAT", "ROUTE.FD"}) {
        if (fs::is_regular_file(File(kept)) && kept != name.changed) {
          regular[std::string(kept)] = ReadFile(File(kept));
        }
      }

      std::unique_ptr<PtySession> s = StartIn(dir_->path());
      s->Type(name.keys);
      ASSERT_TRUE(WaitForTrap(*s)) << s->ScreenText();
      ASSERT_NO_FATAL_FAILURE(ExpectEndsOnSpace(*s));

      EXPECT_TRUE(StillThere(odd, File(name.name)));
      for (const auto& [kept, bytes] : regular) EXPECT_EQ(ReadFile(File(kept)), bytes) << kept;
      if (!log_is_odd) {
        EXPECT_TRUE(IsOneLogEntry(ReadFile(File("error.txt"))));
      }
    }
  }
}

struct Looks {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  friend bool operator==(const Looks&, const Looks&) = default;
};

std::ostream& operator<<(std::ostream& out, const Looks& looks) {
  return out << looks.uid << ":" << looks.gid << " mode 0" << std::oct << looks.mode << std::dec;
}

Looks LooksOf(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {0, 0, 0};
  return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

void Give(const fs::path& path, const Looks& looks) {
  ASSERT_EQ(::chown(path.c_str(), looks.uid, looks.gid), 0) << std::strerror(errno);
  ASSERT_EQ(::chmod(path.c_str(), looks.mode), 0) << std::strerror(errno);
}

// Run as root (through sudo, say), the program leaves every file to the node's own user.
TEST_F(OddFilesTest, ReplacedFilesKeepTheirOwnerAndModeNewOnesTakeTheListsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give files to other users";
  const Looks list{1111, 2222, 0640};   // NODE.DAT's
  const Looks other{3333, 4444, 0604};  // every other file there before
  const Looks made{list.uid, list.gid, 0644};
  const std::string backup = BackupNameToday();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> there;  // besides NODE.DAT
    const char* keys;
    std::map<std::string, Looks> wanted;
  };
  const Case cases[] = {
      {"make over a route file",
       {},
       {"TALWICK.CFG", "ROUTE.FD"},
       "M\rY\rQ\r",
       {{"ROUTE.FD", other}}},
      {"the first route file", {}, {"TALWICK.CFG"}, "M\rY\rQ\r", {{"ROUTE.FD", made}}},
      {"a drop: list rebuilt, first backup",
       {},
       {"TALWICK.CFG", "ROUTE.FD"},
       "D\r1:1/2\rY\rY\rY\rQ\r",
       {{"NODE.DAT", list}, {"ROUTE.FD", other}, {backup, made}}},
      {"an add over the day's backup",
       {},
       {"TALWICK.CFG", "ROUTE.FD", backup},
       "A\r1:9/9\rY\ry\ry\ry\ry\rY\rn\rQ\r",
       {{"ROUTE.FD", other}, {backup, other}}},
      {"the set-up over a configuration",
       {"INSTALL"},
       {"TALWICK.CFG"},
       "1:2/3\rNew Board\rSam\rY\rq\rq\r",
       {{"TALWICK.CFG", other}, {"NODE.DAT", list}}},
      {"the first error log", {}, {}, " ", {{"error.txt", made}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    for (std::string_view name : {"TALWICK.CFG", "ROUTE.FD"}) fs::remove(File(name));
    ASSERT_NO_FATAL_FAILURE(Give(File("NODE.DAT"), list));
    for (const std::string& name : c.there) {
      if (!fs::exists(File(name))) WriteFile(File(name), name == "TALWICK.CFG" ? kConfig : kRoute);
      ASSERT_NO_FATAL_FAILURE(Give(File(name), other));
    }

    std::unique_ptr<PtySession> s = StartIn(dir_->path(), c.args);
    s->Type(c.keys);
    ExitResult result = s->WaitExit(milliseconds(20000));
    ASSERT_TRUE(result.ended) << s->ScreenText();
    EXPECT_EQ(result.code, 0) << result.Describe();
    for (const auto& [name, looks] : c.wanted) EXPECT_EQ(LooksOf(File(name)), looks) << name;
  }
}

}  // namespace
}  // namespace talwick::testing
