#include "console/charset.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace talwick {
namespace {

struct CharsetCase {
  const char* term;
  const char* lc_all;
  const char* lc_ctype;
  const char* lang;
  Charset expected;
};

constexpr Charset kCp437 = Charset::kCp437;
constexpr Charset kUtf8 = Charset::kUtf8;

TEST(ChooseCharsetTest, TermAndLocaleTable) {
  const CharsetCase cases[] = {
      // Unicode terminals and the unset environment.
      {"xterm-256color", nullptr, nullptr, "en_US.UTF-8", kUtf8},
      {nullptr, nullptr, nullptr, nullptr, kUtf8},
      {"", "", "", "", kUtf8},
      {"linux", nullptr, nullptr, "C", kUtf8},
      {"screen", nullptr, nullptr, "POSIX", kUtf8},
      {"vt100", nullptr, nullptr, "de_DE.ISO-8859-1", kUtf8},
      // PC-ANSI terminal types, whatever the locale says.
      {"pcansi", nullptr, nullptr, "en_US.UTF-8", kCp437},
      {"pcansi-m", nullptr, nullptr, nullptr, kCp437},
      {"pcansi-25", nullptr, nullptr, nullptr, kCp437},
      {"pcansi25", nullptr, nullptr, nullptr, kCp437},
      {"ansi", nullptr, nullptr, "en_US.UTF-8", kCp437},  // what BBS terminal programs announce
      {"pcansi-33-m", nullptr, nullptr, nullptr, kCp437},
      {"pcansi-43", nullptr, nullptr, nullptr, kCp437},
      {"ansi.sys", "en_US.UTF-8", nullptr, nullptr, kCp437},
      {"ansi.sys-old", nullptr, nullptr, nullptr, kCp437},
      {"ansi.sysk", nullptr, nullptr, nullptr, kCp437},
      {"nansi.sys", nullptr, nullptr, nullptr, kCp437},
      {"nansisysk", nullptr, nullptr, nullptr, kCp437},
      {"ansi-emx", nullptr, nullptr, nullptr, kCp437},
      {"avatar0+", nullptr, nullptr, nullptr, kCp437},
      {"ANSI-BBS", nullptr, nullptr, nullptr, kCp437},
      {"syncterm", nullptr, nullptr, nullptr, kCp437},
      {"PCANSI", nullptr, nullptr, nullptr, kCp437},
      // Near misses of those names are not of the family.
      {"pcansi-", nullptr, nullptr, nullptr, kUtf8},
      {"xpcansi", nullptr, nullptr, nullptr, kUtf8},
      {"ansi.sys2", nullptr, nullptr, nullptr, kUtf8},
      // Code page 437 locales, in their many spellings.
      {"xterm", nullptr, nullptr, "en_US.CP437", kCp437},
      {"xterm", nullptr, nullptr, "en_US.cp437", kCp437},
      {"xterm", nullptr, nullptr, "en_US.IBM437", kCp437},
      {"xterm", nullptr, nullptr, "en_US.IBM-437", kCp437},
      {"xterm", nullptr, nullptr, "en_US.ibm_437", kCp437},
      {"xterm", nullptr, nullptr, "en_US.437", kCp437},
      {"xterm", nullptr, nullptr, "de_DE.cp437@euro", kCp437},
      {"xterm", nullptr, nullptr, "en_US.CP4370", kUtf8},
      {"xterm", nullptr, nullptr, "CP437", kUtf8},  // a name without a character set
      // The first non-empty of LC_ALL, LC_CTYPE and LANG decides.
      {"xterm", "en_US.CP437", "en_US.UTF-8", "en_US.UTF-8", kCp437},
      {"xterm", "en_US.UTF-8", "en_US.CP437", "en_US.CP437", kUtf8},
      {"xterm", "", "en_US.CP437", "en_US.UTF-8", kCp437},
      {"xterm", nullptr, "en_US.UTF-8", "en_US.CP437", kUtf8},
      {"xterm", "", "", "en_US.IBM437", kCp437},
  };
  for (const CharsetCase& c : cases) {
    auto show = [](const char* s) { return s == nullptr ? "(unset)" : s; };
    EXPECT_EQ(ChooseCharset(c.term, c.lc_all, c.lc_ctype, c.lang), c.expected)
        << "TERM=" << show(c.term) << " LC_ALL=" << show(c.lc_all)
        << " LC_CTYPE=" << show(c.lc_ctype) << " LANG=" << show(c.lang);
  }
}

TEST(ChooseCharsetTest, ReadsTheEnvironment) {
  const char* names[] = {"TERM", "LC_ALL", "LC_CTYPE", "LANG", kCharsetVariable};
  std::string saved[5];
  bool had[5];
  for (int i = 0; i < 5; ++i) {
    const char* value = std::getenv(names[i]);
    had[i] = value != nullptr;
    if (had[i]) saved[i] = value;
  }
  ::setenv("TERM", "xterm", 1);
  ::unsetenv("LC_ALL");
  ::unsetenv(kCharsetVariable);
  ::setenv("LC_CTYPE", "en_US.IBM437", 1);
  ::setenv("LANG", "en_US.UTF-8", 1);
  EXPECT_EQ(CharsetFromEnvironment(), kCp437);
  ::setenv("TERM", "pcansi", 1);
  ::setenv("LC_CTYPE", "en_US.UTF-8", 1);
  EXPECT_EQ(CharsetFromEnvironment(), kCp437);
  ::setenv("TERM", "xterm", 1);
  EXPECT_EQ(CharsetFromEnvironment(), kUtf8);
  // The sysop's setting overrides both, and nothing else counts then.
  ::setenv(kCharsetVariable, "cp437", 1);
  EXPECT_EQ(CharsetFromEnvironment(), kCp437);
  ::setenv("TERM", "pcansi", 1);
  ::setenv(kCharsetVariable, "utf8", 1);
  EXPECT_EQ(CharsetFromEnvironment(), kUtf8);
  for (int i = 0; i < 5; ++i) {
    if (had[i]) {
      ::setenv(names[i], saved[i].c_str(), 1);
    } else {
      ::unsetenv(names[i]);
    }
  }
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
