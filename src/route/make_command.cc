#include "route/make_command.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/files.h"
#include "base/text.h"
#include "console/palette.h"
#include "console/screens.h"
#include "route/route_text.h"

namespace talwick {
namespace {

// "[" and "]" in bright white around a yellow key letter: the start of a choice line.
void WriteKeyLetter(Console& console, std::string_view letter) {
  SetColour(console, kWhite, kBlack);
  WriteText(console, "[", false);
  SetColour(console, kYellow, kBlack);
  WriteText(console, letter, false);
  SetColour(console, kWhite, kBlack);
}

// Shows the confirmation until it gets "Y" (true) or "Q" (false).
bool ConfirmMake(Console& console) {
  for (;;) {
    ClearScreen(console);
    WritePicture(console, SCR3() + "\r\n");
    PlaceCursor(console, 10, 25);
    WriteKeyLetter(console, "Q");
    WriteText(console, "] to Quit");
    PlaceCursor(console, 11, 25);
    WriteKeyLetter(console, "Y");
    std::string answer = UpperCase(ReadAnswer(console, "] to Make The file"));
    if (answer == "Y") return true;
    if (answer == "Q") return false;
  }
}

// The route file's lines with their trailing blanks removed, each ended by CR LF. A line
// ends at CR LF or at a lone LF; a last line without a line end still gets one. Runs of
// lines that are already so are copied whole: in a route file this program wrote only
// four lines change, so a large file is copied in a few pieces, not line by line.
std::string BackupText(std::string_view route) {
  std::string backup;
  backup.reserve(route.size() + 2);
  size_t kept = 0;  // where the run of unchanged lines not yet copied begins
  size_t at = 0;
  while (at < route.size()) {
    size_t end = route.find('\n', at);
    bool line_end = end != std::string_view::npos;
    size_t next = line_end ? end + 1 : route.size();
    std::string_view line = route.substr(at, (line_end ? end : route.size()) - at);
    bool cr_lf = line_end && !line.empty() && line.back() == '\r';
    if (cr_lf) line.remove_suffix(1);
    size_t last = line.find_last_not_of(' ');
    std::string_view trimmed = line.substr(0, last == std::string_view::npos ? 0 : last + 1);
    if (!cr_lf || trimmed.size() != line.size()) {
      backup.append(route.substr(kept, at - kept));
      backup.append(trimmed);
      backup.append("\r\n");
      kept = next;
    }
    at = next;
  }
  backup.append(route.substr(kept, at - kept));
  return backup;
}

std::string BackupName(const DateTime& today) {
  char name[16];
  std::snprintf(name, sizeof name, "%02d%02d.FD", today.month % 100, today.day % 100);
  return name;
}

}  // namespace

void MakeRouteFile(Program& program) {
  Console& console = program.console;
  bool make = UpperCase(program.MakeAnswer) == "Y" || ConfirmMake(console);
  if (make) {
    PlaceCursor(console, 14, 25);
    SetColour(console, kWhite, kBlack);
    WriteText(console, "Processing The Info.....");
    Present(console);  // a long list takes a moment to build: say so meanwhile
    std::string text =
        BuildRouteText(program.dir, program.SystemAddress, program.BbsName, program.node);
    ClearScreen(console);
    WriteRouteFile(program.dir, text);
  }
  PlaceCursor(console, 15, 25);
  SetColour(console, kWhite, kBlack);
  WriteText(console, "Done!.....");
  Pause(console, 2);
  ClearScreen(console);
  SetColour(console, kLightGrey, kBlack);
}

void BackupRouteFile(Program& program) {
  ClearScreen(program.console);
  std::filesystem::path route = FindFile(program.dir, kRouteFileName);
  std::error_code ec;
  // No route file yet (none made so far, or a link to nothing): nothing to keep. Any
  // other trouble with it shows when it is read.
  if (std::filesystem::status(route, ec).type() == std::filesystem::file_type::not_found) return;
  std::string backup = BackupText(ReadWholeFile(route));
  ReplaceFile(FindFile(program.dir, BackupName(program.clock())), backup);
}

void RefreshRouteFile(Program& program) {
  std::string text =
      BuildRouteText(program.dir, program.SystemAddress, program.BbsName, program.node);
  BackupRouteFile(program);
  WriteRouteFile(program.dir, text);
}

}  // namespace talwick
