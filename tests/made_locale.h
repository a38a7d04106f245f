// A locale made for one test with localedef, in a directory of the test's own that
// LOCPATH names: the system's locales are never touched.
#pragma once

#include <string>

#include "e2e_support.h"

namespace talwick::testing {

class MadeLocale {
 public:
  // The locale `name` (as LANG names it) from the locale source `source` and the
  // character map `charmap`: MadeLocale("en_US", "ISO-8859-1", "en_US") is glibc's en_US.
  MadeLocale(const std::string& source, const std::string& charmap, const std::string& name);
  bool made() const { return why_not_.empty(); }
  // Why it could not be made (no localedef, no locale sources).
  const std::string& why_not() const { return why_not_; }
  // LOCPATH=..., for the environment of the program under test.
  std::string LocPath() const { return "LOCPATH=" + dir_.path().string(); }
  std::string dir() const { return dir_.path().string(); }

 private:
  ScratchDir dir_;
  std::string why_not_;
};

}  // namespace talwick::testing
