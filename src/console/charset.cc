#include "console/charset.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

namespace talwick {
namespace {

// Terminal types of the PC-ANSI family: the ANSI.SYS drivers and their clones, the PC
// terminal programs that dial into bulletin boards, and what BBS clients send as their
// type. All of them show code page 437. Kept here so the choice never depends on the
// terminfo database being installed.
constexpr std::string_view kPcAnsiTerms[] = {
    // ANSI.SYS and its clones.
    "ansi.sys", "ansi.sys-old", "ansi.sysk", "ansisysk", "nansi.sys", "nansisys", "nansi.sysk",
    "nansisysk", "ansi-emx", "ansi-color-2-emx", "ansi-color-3-emx", "ansi-m", "ansi-mono",
    // PC terminal programs claiming to be ANSI.
    "pcansi", "pcansi-m", "pcansi-mono", "pcansi-25", "pcansi25", "pcansi-25-m", "pcansi25m",
    "pcansi-33", "pcansi33", "pcansi-33-m", "pcansi33m", "pcansi-43", "pcansi43", "pcansi-43-m",
    "ansi43m",
    // Bulletin board clients.
    "avatar", "avatar0", "avatar0+", "avatar1"};

// What BBS clients announce themselves as over telnet and ssh.
constexpr std::string_view kBbsClientTerms[] = {"ansi", "ansi-bbs", "syncterm"};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsPcAnsiTerm(const char* term) {
  if (term == nullptr) return false;
  std::string name = Lower(term);
  auto matches = [&](std::string_view known) { return name == known; };
  return std::any_of(std::begin(kPcAnsiTerms), std::end(kPcAnsiTerms), matches) ||
         std::any_of(std::begin(kBbsClientTerms), std::end(kBbsClientTerms), matches);
}

// A character set name lower-cased, with '-' and '_' dropped ("IBM-437" is "ibm437").
std::string CharsetName(std::string_view name) {
  std::string out;
  for (char c : Lower(name)) {
    if (c != '-' && c != '_') out += c;
  }
  return out;
}

}  // namespace

Charset ChooseCharset(const char* term, std::string_view codeset) {
  if (IsPcAnsiTerm(term)) return Charset::kCp437;
  if (IsCp437Name(codeset)) return Charset::kCp437;
  return Charset::kUtf8;
}

std::optional<Charset> ForcedCharset(const char* value) {
  if (value == nullptr) return std::nullopt;
  if (IsUtf8Name(value)) return Charset::kUtf8;
  if (IsCp437Name(value)) return Charset::kCp437;
  return std::nullopt;
}

Charset CharsetFromEnvironment() {
  if (auto forced = ForcedCharset(std::getenv(kCharsetVariable))) return *forced;
  return ChooseCharset(std::getenv("TERM"), LocaleCodeset());
}

std::string LocaleCodeset() {
  // The environment's locale for as long as it takes to ask, then the one before again:
  // the program's letter cases and classes of bytes stay those of C.
  std::string before = ::setlocale(LC_CTYPE, nullptr);
  if (::setlocale(LC_CTYPE, "") == nullptr) return {};  // not installed: run as C
  std::string codeset = ::nl_langinfo(CODESET);
  ::setlocale(LC_CTYPE, before.c_str());
  // What the C locale calls its set of plain ASCII.
  if (codeset == "ANSI_X3.4-1968") return {};
  return codeset;
}

bool IsUtf8Name(std::string_view charset) { return CharsetName(charset) == "utf8"; }

bool IsCp437Name(std::string_view charset) {
  std::string name = CharsetName(charset);
  return name == "cp437" || name == "ibm437" || name == "437" || name == "csibm437" ||
         name == "cspc8codepage437";
}

}  // namespace talwick
