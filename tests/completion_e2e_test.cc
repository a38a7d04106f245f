// The bash completion as the sysop meets it: a real interactive bash with bash-completion
// loaded, in a pseudo terminal, Tab pressed after addresses anyone who can write NODE.DAT
// could have planted. Each is offered as the one word it is; none is run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"
#include "fault_support.h"

namespace talwick::testing {
namespace {

constexpr const char* kBashCompletion = "/usr/share/bash-completion/bash_completion";

class CompletionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kBashCompletion)) GTEST_SKIP() << "bash-completion is not installed";
    fs::create_directories(home_.path() / "bin");
    fs::create_symlink(TALWICK_BINARY, home_.path() / "bin" / "talwick");
    fs::create_directory(Fido());
    WriteFile(Fido() / "TALWICK.CFG", kConfig);
    std::string list;
    for (const char* address : {"1:2/$(touch P)", "1:2/`touch P`", "1:2/o'k", "1:2/{a,b}",
                                "1:2/\x1b]0;owned\x07", "1:3/abc"}) {
      list += NodeBytes(address, "NNNN");
    }
    WriteFile(Fido() / "NODE.DAT", list);

    PtyOptions options;
    options.program = "/bin/bash";
    options.args = {"--norc", "--noprofile", "-i"};
    options.dir = home_.path();
    options.cols = 200;
    options.env["HOME"] = home_.path().string();
    options.env["PATH"] = (home_.path() / "bin").string() + ":/usr/bin:/bin";
    options.env["PS1"] = "$ ";
    options.env["INPUTRC"] = "/dev/null";
    session_ = std::make_unique<PtySession>(options);
    session_->Type(std::string("source ") + kBashCompletion + "; source " + TALWICK_SOURCE_DIR +
                   "/packaging/talwick.bash-completion; bind 'set show-all-if-ambiguous on';"
                   " bind 'set completion-query-items 0'; echo LOADED\r");
    ASSERT_TRUE(session_->WaitUntil([&] { return Count("LOADED") >= 2; }))
        << session_->ScreenText();
  }
  void TearDown() override {
    if (!session_) return;
    session_->Type("exit\r");
    session_->WaitExit();
  }
  fs::path Fido() const { return home_.path() / "my fido"; }
  size_t Count(std::string_view text) const {
    std::string screen = session_->ScreenText();
    size_t n = 0;
    for (size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1))
      ++n;
    return n;
  }
  // Types `line` and Tab, and gives the screen's row of the prompt once it has settled.
  std::string Complete(const std::string& line) {
    session_->Type("\x15" + line + "\t");
    session_->WaitForQuiet(milliseconds(300));
    std::string screen = session_->ScreenText();
    return screen;
  }
  bool Planted() const { return fs::exists(home_.path() / "P") || fs::exists(Fido() / "P"); }

  ScratchDir home_;
  std::unique_ptr<PtySession> session_;
};

TEST_F(CompletionTest, APlantedAddressIsOneQuotedWordAndNeverRuns) {
  struct Case {
    std::string typed, completed;
  };
  const Case cases[] = {
      {"talwick -C my\\ fido --drop 1:2/o", "talwick -C my\\ fido --drop 1:2/o\\'k "},
      {"talwick -C 'my fido' --drop 1:2/{", "talwick -C 'my fido' --drop 1:2/\\{a\\,b\\} "},
      {"talwick -C my\\ fido --edit 1:2/\\$",
       "talwick -C my\\ fido --edit 1:2/\\$\\(touch\\ P\\) "},
      {"talwick -C my\\ fido --drop 1:2/\\`", "talwick -C my\\ fido --drop 1:2/\\`touch\\ P\\` "},
      {"talwick -C my\\ fido --drop=1:3", "talwick -C my\\ fido --drop=1:3/abc "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string screen = Complete(c.typed);
    EXPECT_NE(screen.find(c.completed), std::string::npos) << screen;
  }
  // Every address at once, listed as readline lists them, the letters typed kept; the
  // one holding an escape sequence is shown, not sent.
  std::string screen = Complete("talwick --directory=my\\ fido --edit 1:2/\t");
  EXPECT_NE(screen.find("owned"), std::string::npos) << screen;
  EXPECT_NE(screen.find("talwick --directory=my\\ fido --edit 1:2/"), std::string::npos) << screen;
  EXPECT_EQ(session_->Output().find("\x1b]0;owned"), std::string::npos);
  EXPECT_FALSE(Planted()) << "a planted address was run";
  session_->Type("\x15");
}

}  // namespace
}  // namespace talwick::testing
