// Text from outside, as anyone who can write NODE.DAT could plant it or a script could
// pass it, through every option: no control byte reaches a terminal or a message raw, no
// byte of it is run, and what --list prints into a pipe is the list, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/visible_text.h"
#include "command_run.h"
#include "e2e_support.h"
#include "fault_support.h"
#include "made_locale.h"

namespace talwick::testing {
namespace {

// The addresses of the table, as code page 437 bytes in NODE.DAT and as the UTF-8 a script
// gives. `refused`: the argument is refused by --add; `faulty`: the stored record is named
// by --check (and, holding a control code, refused by --make).
struct Planted {
  const char* what;
  std::string cp437;
  std::string utf8;
  bool refused;
  bool faulty;
};
const Planted kPlanted[] = {
    {"OSC", "1:2/\x1b]0;owned\x07", "1:2/\x1b]0;owned\x07", true, true},
    {"CSI", "1:2/\x1b[2J", "1:2/\x1b[2J", true, true},
    // U+009B, CSI to an 8-bit terminal; the byte 155 of the list is the PC's cent sign,
    // which a terminal of code page 437 is shown as an escape.
    {"C1",
     "1:2/\x9b"
     "2J",
     "1:2/\xC2\x9B"
     "2J",
     true, false},
    {"NUL", std::string("1:2/\0x", 6), "", true, true},  // no argument holds a NUL
    {"CR", "1:2/\rx", "1:2/\rx", true, true},
    {"LF", "1:2/\nx", "1:2/\nx", true, true},
    {"DEL", "1:2/\x7f", "1:2/\x7f", true, true},
    {"no-break space", "1:2/3\xFF", "1:2/3\xC2\xA0", true, true},
    {"leading #", "#1:2/3", "#1:2/3", true, true},
    {"$(...)", "1:2/$(touch P)", "1:2/$(touch P)", false, false},
    {"backquotes", "1:2/`touch P`", "1:2/`touch P`", false, false},
    {"quotes", "1:2/o'k\"", "1:2/o'k\"", false, false},
    {"braces", "1:2/{a,b}", "1:2/{a,b}", false, false},
};

// Whether any line of `text` (LF ends a line, a CR before it too) holds a control
// character that is not shown as an escape.
bool RawControl(std::string_view text, TextBytes bytes) {
  for (size_t at = 0; at < text.size();) {
    size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (HoldsControl(line, bytes)) return true;
    at = end + 1;
  }
  return false;
}

class SafeTextTest : public ::testing::Test {
 protected:
  fs::path File(std::string_view name) const { return dir_.path() / name; }
  CommandRun Run(const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {"LANG=C.UTF-8"}) {
    return RunTalwick(dir_.path(), args, env);
  }
  // The planted list: a clean node first, then every address of the table.
  static std::string PlantedList() {
    std::string list = NodeBytes("1:1/1", "NNNN");
    for (const Planted& p : kPlanted) list += NodeBytes(p.cp437, "NNNN");
    return list;
  }
  // Runs talwick with `args` on a terminal; what it sent there.
  std::string OnTerminal(const std::vector<std::string>& args, const std::string& lang,
                         const std::string& locpath = "") {
    PtyOptions options;
    options.program = TALWICK_BINARY;
    options.args = args;
    options.dir = dir_.path();
    options.env["LANG"] = lang;
    if (!locpath.empty()) options.env["LOCPATH"] = locpath.substr(std::string("LOCPATH=").size());
    PtySession session(options);
    ExitResult result = session.WaitExit();
    EXPECT_TRUE(result.ended) << result.Describe();
    return session.Output();
  }

  ScratchDir dir_;
};

// Every option, given each address of the table: a control character is refused with the
// reason and shown as an escape, the rest is stored and found as it is, and nothing runs.
TEST_F(SafeTextTest, ArgumentsThroughEveryOption) {
  WriteFile(File("TALWICK.CFG"), kConfig);
  ASSERT_EQ(Run({"--add", "1:1/1", "NNNN"}).status, 0);
  for (const Planted& p : kPlanted) {
    if (p.utf8.empty()) continue;
    SCOPED_TRACE(p.what);
    const std::string before = ReadFile(File("NODE.DAT"));
    WriteFile(File("import.txt"), p.utf8 + "\tnnnn\n");
    const std::vector<std::vector<std::string>> refused = {{"--add", p.utf8, "nnnn"},
                                                           {"--drop", p.utf8},
                                                           {"--edit", p.utf8, "nnnn"},
                                                           {"--import", "import.txt"}};
    if (p.refused) {
      for (const std::vector<std::string>& args : refused) {
        SCOPED_TRACE(args[0]);
        CommandRun run = Run(args);
        // --import reads a line of a leading "#" as a comment.
        if (args[0] != "--import" || p.utf8[0] != '#') {
          EXPECT_NE(run.status, 0);
        }
        EXPECT_FALSE(RawControl(run.err, TextBytes::kUtf8)) << run.err;
        EXPECT_EQ(ReadFile(File("NODE.DAT")), before);
      }
    } else {
      EXPECT_EQ(Run({"--add", p.utf8, "nnnn"}).status, 0);
      EXPECT_EQ(Run({"--edit", p.utf8, "NNNN"}).status, 0);
      EXPECT_EQ(Run({"--list"}).out, "1:1/1\tNNNN\n" + p.utf8 + "\tNNNN\n");
      EXPECT_EQ(Run({"--drop", p.utf8}).status, 0);
      EXPECT_EQ(Run({"--import", "import.txt"}).status, 0);
      EXPECT_EQ(Run({"--drop", p.utf8}).status, 0);
    }
    // A file or directory name is echoed, never sent raw.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"-C", p.utf8, "--list"},
                                               {"--import", p.utf8},
                                               {"--recover", p.utf8},
                                               {"--check", "--nodelist", p.utf8}}) {
      CommandRun run = Run(args);
      EXPECT_NE(run.status, 0);
      EXPECT_FALSE(RawControl(run.err, TextBytes::kUtf8)) << run.err;
    }
    // FLAGS as ADDRESS: the control character refused, the length counted.
    if (p.refused && p.utf8.size() > 4) {
      CommandRun run = Run({"--add", "9:9/9", p.utf8.substr(4, 4)});
      EXPECT_EQ(run.status, 2);
      EXPECT_FALSE(RawControl(run.err, TextBytes::kUtf8)) << run.err;
    }
  }
  EXPECT_FALSE(fs::exists(File("P")));
  EXPECT_EQ(ReadFile(File("NODE.DAT")), NodeBytes("1:1/1", "NNNN"));
}

// The planted list through every option in the locales a sysop may run: on a terminal
// every control byte is an escape; into a pipe --list is the list byte for byte; --make
// and every change refuse the list, naming the record, and leave the files as they were.
TEST_F(SafeTextTest, PlantedRecordsThroughEveryOption) {
  MadeLocale latin1("en_US", "ISO-8859-1", "en_US");
  MadeLocale ibm437("en_US", "IBM437", "en_US.IBM437");
  if (!latin1.made()) GTEST_SKIP() << latin1.why_not();
  if (!ibm437.made()) GTEST_SKIP() << ibm437.why_not();
  WriteFile(File("TALWICK.CFG"), kConfig);
  const std::string list = PlantedList();
  WriteFile(File("NODE.DAT"), list);
  WriteFile(File("ROUTE.FD"), "the old route file\r\n");
  WriteFile(File("NODELIST"), ";A nodelist : 0\r\nZone,1,Z,P,S,1,9600,\r\n");
  struct Locale {
    std::string lang, locpath;
    TextBytes bytes;
  };
  const Locale locales[] = {{"C.UTF-8", "", TextBytes::kUtf8},
                            {"en_US", latin1.LocPath(), TextBytes::kSingleByte},
                            {"en_US.IBM437", ibm437.LocPath(), TextBytes::kSingleByte}};
  for (const Locale& locale : locales) {
    SCOPED_TRACE(locale.lang);
    std::vector<std::string> env = {"LANG=" + locale.lang};
    if (!locale.locpath.empty()) env.push_back(locale.locpath);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--list"}, {"--check"}, {"--check", "--nodelist", "NODELIST"}}) {
      SCOPED_TRACE(args.back());
      std::string shown = OnTerminal(args, locale.lang, locale.locpath);
      EXPECT_FALSE(RawControl(shown, locale.bytes)) << shown;
      if (args[0] == "--list" || args.size() == 3) {
        EXPECT_NE(shown.find("owned"), std::string::npos) << shown;  // shown, not acted on
      }
      CommandRun run = Run(args, env);
      EXPECT_EQ(run.status, args[0] == "--list" ? 0 : 1);
      EXPECT_FALSE(RawControl(run.err, locale.bytes)) << run.err;
    }
    // Into a pipe, in code page 437, the bytes as they are.
    if (locale.lang == "en_US.IBM437") {
      std::string raw = "1:1/1\tNNNN\n";
      for (const Planted& p : kPlanted) raw += p.cp437 + "\tNNNN\n";
      EXPECT_EQ(Run({"--list"}, env).out, raw);
    }
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--make"},
                                               {"--drop", "1:1/1"},
                                               {"--edit", "1:1/1", "YYYY"},
                                               {"--add", "9:9/9", "NNNN"}}) {
      SCOPED_TRACE(args[0]);
      CommandRun run = Run(args, env);
      EXPECT_EQ(run.status, 1);
      // The record as the list to be written numbers it: the drop takes the first away.
      const std::string record = args[0] == "--drop" ? "1" : "2";
      EXPECT_NE(run.err.find("NODE.DAT: record " + record + " holds a control character"),
                std::string::npos)
          << run.err;
      EXPECT_FALSE(RawControl(run.err, locale.bytes)) << run.err;
      EXPECT_EQ(ReadFile(File("NODE.DAT")), list);
      EXPECT_EQ(ReadFile(File("ROUTE.FD")), "the old route file\r\n");
    }
  }
  // --check names each planted record that would not come back or holds a code.
  CommandRun check = Run({"--check"});
  for (size_t i = 0; i < std::size(kPlanted); ++i) {
    std::string record = "NODE.DAT: record " + std::to_string(i + 2) + ": ";
    EXPECT_EQ(check.out.find(record) != std::string::npos, kPlanted[i].faulty)
        << kPlanted[i].what << "\n"
        << check.out;
  }
  EXPECT_FALSE(fs::exists(File("P")));
}

// A planted record is dropped by the address --list prints for it, the PC's glyphs of its
// control codes: then the route file is written again.
TEST_F(SafeTextTest, APlantedRecordIsDroppedAsListPrintsIt) {
  WriteFile(File("TALWICK.CFG"), kConfig);
  WriteFile(File("NODE.DAT"), NodeBytes("1:1/1", "NNNN") + NodeBytes(kPlanted[0].cp437, "NNNN"));
  CommandRun list = Run({"--list"});
  const std::string shown = list.out.substr(list.out.find('\n') + 1);
  EXPECT_EQ(shown, "1:2/\xE2\x86\x90]0;owned\xE2\x80\xA2\tNNNN\n");  // the arrow, the bullet
  EXPECT_EQ(Run({"--make"}).status, 1);
  // Still refused as a new node, or as new flags.
  EXPECT_EQ(Run({"--add", shown.substr(0, shown.find('\t')), "NNNN"}).status, 2);
  CommandRun drop = Run({"--drop", shown.substr(0, shown.find('\t'))});
  EXPECT_EQ(drop.status, 0) << drop.err;
  EXPECT_EQ(ReadFile(File("NODE.DAT")), NodeBytes("1:1/1", "NNNN"));
  EXPECT_TRUE(fs::exists(File("ROUTE.FD")));
}

// What the man page promises: --list into --import copies every list --check finds nothing
// wrong with, byte for byte, into a directory with a configuration of its own; a list it
// finds something wrong with is refused whole, never changed on the way.
TEST_F(SafeTextTest, TheListCopiedThroughAPipeIsTheSameList) {
  MadeLocale ibm437("en_US", "IBM437", "en_US.IBM437");
  if (!ibm437.made()) GTEST_SKIP() << ibm437.why_not();
  ScratchDir other;
  WriteFile(File("TALWICK.CFG"), kConfig);
  // Every byte an address may hold as a character, flags of any of them, a blank one.
  std::string clean;
  std::string characters;
  for (int byte = 33; byte < 255; ++byte) {
    if (byte != 127 && byte != '#') characters += static_cast<char>(byte);
  }
  for (size_t at = 0; at < characters.size(); at += 12) {
    std::string address = "1:" + characters.substr(at, 12);
    clean += NodeBytes(address, std::string{characters[at % characters.size()], ' ', 'n', 'Y'});
  }
  for (const Planted& p : kPlanted) {
    if (!p.faulty) clean += NodeBytes(p.cp437, "NNNN");
  }
  clean += NodeBytes("1:2/3 with blank", "yyyy") + NodeBytes("1:2/3#", "nnnn");
  const std::string copy = std::string("\"") + TALWICK_BINARY + "\" --list | \"" + TALWICK_BINARY +
                           "\" -C \"" + other.path().string() + "\" --import -";
  for (const std::string& lang : {std::string("C.UTF-8"), std::string("en_US.IBM437")}) {
    SCOPED_TRACE(lang);
    std::vector<std::string> env = {"LANG=" + lang, ibm437.LocPath()};
    WriteFile(File("NODE.DAT"), clean);
    ASSERT_EQ(Run({"--make"}).status, 0);
    CommandRun check = Run({"--check"}, env);
    EXPECT_EQ(check.status, 0) << check.out;
    fs::remove_all(other.path());
    fs::create_directory(other.path());
    WriteFile(other.path() / "TALWICK.CFG", kConfig);
    CommandRun run = RunCommand(dir_.path(), {"bash", "-c", copy}, env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(other.path() / "NODE.DAT"), clean);
    // Imported into its own directory, it changes nothing.
    CommandRun again = RunCommand(
        dir_.path(),
        {"bash", "-c",
         std::string("\"") + TALWICK_BINARY + "\" --list | \"" + TALWICK_BINARY + "\" --import -"},
        env);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ReadFile(File("NODE.DAT")), clean);
  }
  // A list --check finds something wrong with: refused, the target left as it was.
  WriteFile(File("NODE.DAT"), PlantedList());
  EXPECT_EQ(Run({"--check"}).status, 1);
  const std::string target = ReadFile(other.path() / "NODE.DAT");
  CommandRun run = RunCommand(dir_.path(), {"bash", "-c", copy}, {"LANG=C.UTF-8"});
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(RawControl(run.err, TextBytes::kUtf8)) << run.err;
  EXPECT_EQ(ReadFile(other.path() / "NODE.DAT"), target);
}

// The man page's EXAMPLES as they are printed there, each block run by bash on the
// planted list: whatever they print or refuse, no control byte reaches the output raw and
// no planted byte is run.
TEST_F(SafeTextTest, TheManPagesExamplesOnAPlantedList) {
  ScratchDir other, bin;
  fs::create_symlink(TALWICK_BINARY, bin.path() / "talwick");
  WriteFile(File("TALWICK.CFG"), kConfig);
  WriteFile(other.path() / "TALWICK.CFG", kConfig);
  const std::string list =
      NodeBytes("1:234/5", "YYYY") + NodeBytes("1:234/6", "YYYY") + PlantedList();
  WriteFile(File("NODE.DAT"), list);
  std::string lines;
  for (const Planted& p : kPlanted) lines += p.utf8 + "\tnnnn\n";
  WriteFile(File("new-links.txt"), lines);
  WriteFile(File("NODELIST"), ";A list : 0\r\nZone,1,Z,P,S,1,9600,\r\n");
  WriteFile(File("1224.FD"), "\x1b]0;owned\x07\r\n");

  // The blocks between .EX and .EE, as groff prints them.
  std::vector<std::string> blocks;
  std::string page = ReadFile(fs::path(TALWICK_SOURCE_DIR) / "doc" / "talwick.1");
  for (size_t at = page.find("\n.EX\n"); at != std::string::npos; at = page.find("\n.EX\n", at)) {
    size_t end = page.find("\n.EE\n", at);
    std::string block = page.substr(at + 5, end - at - 4);
    for (auto [from, to] : {std::pair<std::string_view, std::string_view>{"\\-", "-"},
                            {"\\(aq", "'"},
                            {"\\e", "\\"}}) {
      for (size_t i; (i = block.find(from)) != std::string::npos;)
        block.replace(i, from.size(), to);
    }
    blocks.push_back(block);
    at = end;
  }
  ASSERT_GE(blocks.size(), 8u);
  for (const std::string& block : blocks) {
    // The full-screen program is for a sysop at a terminal, not for this table.
    if (block.find("INSTALL") != std::string::npos || block.find("TERM=") != std::string::npos ||
        block.find("\ntalwick\n") != std::string::npos) {
      continue;
    }
    SCOPED_TRACE(block);
    std::string script;
    for (size_t at = 0; at < block.size();) {
      size_t end = std::min(block.find('\n', at), block.size());
      std::string line = block.substr(at, end - at);
      // A crontab line: the command after its five time fields.
      if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) != 0)) {
        line = line.substr(line.find("talwick"));
      }
      script += line + "\n";
      at = end + 1;
    }
    for (auto [from, to] :
         {std::pair{std::string("/srv/fido/mailer"), dir_.path().string()},
          {std::string("/srv/fido/other"), other.path().string()},
          {std::string("/srv/fido/nodes.txt"), File("nodes.txt").string()},
          {std::string("/srv/fido/nodelist/NODELIST"), File("NODELIST").string()}}) {
      for (size_t i; (i = script.find(from)) != std::string::npos;)
        script.replace(i, from.size(), to);
    }
    CommandRun run = RunCommand(
        dir_.path(), {"bash", "-c", "PATH=\"" + bin.path().string() + ":$PATH\"\n" + script},
        {"LANG=C.UTF-8"});
    EXPECT_NE(run.status, 127) << run.err;
    EXPECT_FALSE(RawControl(run.err, TextBytes::kUtf8)) << run.err;
    EXPECT_FALSE(RawControl(run.out, TextBytes::kUtf8)) << run.out;
  }
  // Every change refused the planted list and left it as it was.
  EXPECT_EQ(ReadFile(File("NODE.DAT")), list);
  EXPECT_FALSE(fs::exists(File("P")));
}

}  // namespace
}  // namespace talwick::testing
