#include "console/charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace talwick {
namespace {

struct CharsetCase {
  const char* term;
  std::string_view codeset;
  Charset expected;
};

constexpr Charset kCp437 = Charset::kCp437;
constexpr Charset kUtf8 = Charset::kUtf8;

TEST(ChooseCharsetTest, TermAndLocaleTable) {
  const CharsetCase cases[] = {
      // Unicode terminals and the unset environment.
      {"xterm-256color", "UTF-8", kUtf8},
      {nullptr, "", kUtf8},
      {"", "", kUtf8},
      {"vt100", "ISO-8859-1", kUtf8},
      // PC-ANSI terminal types, whatever the locale says.
      {"pcansi", "UTF-8", kCp437},
      {"pcansi-m", "", kCp437},
      {"pcansi-25", "", kCp437},
      {"pcansi25", "", kCp437},
      {"ansi", "UTF-8", kCp437},  // what BBS terminal programs announce
      {"pcansi-33-m", "", kCp437},
      {"pcansi-43", "", kCp437},
      {"ansi.sys", "UTF-8", kCp437},
      {"ansi.sys-old", "", kCp437},
      {"ansi.sysk", "", kCp437},
      {"nansi.sys", "", kCp437},
      {"nansisysk", "", kCp437},
      {"ansi-emx", "", kCp437},
      {"avatar0+", "", kCp437},
      {"ANSI-BBS", "", kCp437},
      {"syncterm", "", kCp437},
      {"PCANSI", "", kCp437},
      // Near misses of those names are not of the family.
      {"pcansi-", "", kUtf8},
      {"xpcansi", "", kUtf8},
      {"ansi.sys2", "", kUtf8},
      // Code page 437 locales, in the spellings of the character set.
      {"xterm", "CP437", kCp437},
      {"xterm", "IBM437", kCp437},
      {"xterm", "IBM-437", kCp437},
      {"xterm", "ibm_437", kCp437},
      {"xterm", "437", kCp437},
      {"xterm", "CP4370", kUtf8},
  };
  for (const CharsetCase& c : cases) {
    EXPECT_EQ(ChooseCharset(c.term, c.codeset), c.expected)
        << "TERM=" << (c.term == nullptr ? "(unset)" : c.term) << " codeset " << c.codeset;
  }
}

// The environment as it was, back at the end of the scope.
class SavedEnvironment {
 public:
  SavedEnvironment() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(value != nullptr, value != nullptr ? value : "");
    }
  }
  ~SavedEnvironment() {
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i].first) {
        ::setenv(kNames[i], saved_[i].second.c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }

 private:
  static constexpr const char* kNames[] = {"TERM", "LC_ALL", "LC_CTYPE", "LANG", kCharsetVariable};
  std::vector<std::pair<bool, std::string>> saved_;
};

// The C library decides what a locale's character set is, not its name; C.UTF-8 is
// always there.
TEST(ChooseCharsetTest, ReadsTheEnvironmentThroughTheCLibrary) {
  SavedEnvironment saved;
  ::setenv("TERM", "xterm", 1);
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_CTYPE");
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    std::string_view codeset;
  };
  const Case cases[] = {
      {nullptr, nullptr, "C.UTF-8", "UTF-8"},
      {nullptr, nullptr, nullptr, ""},
      {nullptr, nullptr, "C", ""},
      {nullptr, nullptr, "POSIX", ""},
      // Named so, but not installed: the C library runs it as C.
      {nullptr, nullptr, "xx_XX.IBM437", ""},
      // The first that is set and not empty of LC_ALL, LC_CTYPE and LANG decides.
      {"C.UTF-8", "C", "C", "UTF-8"},
      {"C", "C.UTF-8", "C.UTF-8", ""},
      {"", "C.UTF-8", "C", "UTF-8"},
  };
  for (const Case& c : cases) {
    auto set = [](const char* name, const char* value) {
      value == nullptr ? ::unsetenv(name) : ::setenv(name, value, 1);
    };
    set("LC_ALL", c.lc_all);
    set("LC_CTYPE", c.lc_ctype);
    set("LANG", c.lang);
    EXPECT_EQ(LocaleCodeset(), c.codeset) << (c.lang ? c.lang : "(no LANG)");
  }
  ::setenv("LANG", "C.UTF-8", 1);
  ::unsetenv(kCharsetVariable);
  EXPECT_EQ(CharsetFromEnvironment(), kUtf8);
  ::setenv("TERM", "pcansi", 1);
  EXPECT_EQ(CharsetFromEnvironment(), kCp437);
  // The sysop's setting overrides both.
  ::setenv(kCharsetVariable, "utf8", 1);
  EXPECT_EQ(CharsetFromEnvironment(), kUtf8);
  ::setenv("TERM", "xterm", 1);
  ::setenv(kCharsetVariable, "cp437", 1);
  EXPECT_EQ(CharsetFromEnvironment(), kCp437);
}

TEST(ForcedCharsetTest, NamesTheSysopMayGive) {
  struct Case {
    const char* value;
    std::optional<Charset> forced;
  };
  const Case cases[] = {
      {"utf8", kUtf8},         {"UTF-8", kUtf8},       {"cp437", kCp437},        {"CP437", kCp437},
      {"437", kCp437},         {"IBM437", kCp437},     {"ibm-437", kCp437},      {"", std::nullopt},
      {nullptr, std::nullopt}, {"auto", std::nullopt}, {"latin1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ForcedCharset(c.value), c.forced) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace talwick
