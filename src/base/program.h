// The values the whole program shares, owned by the shell and passed down by reference.
#pragma once

#include <filesystem>
#include <string>

#include "base/clock.h"
#include "console/console.h"
#include "nodes/node_record.h"

namespace talwick {

struct Program {
  Program(Console& console, std::filesystem::path dir, Clock clock)
      : console(console), dir(std::move(dir)), clock(std::move(clock)) {}

  Console& console;
  // Where the program's files live: the current directory when run for a sysop.
  std::filesystem::path dir;
  Clock clock;
  // Where the talwick executable lies; the supplied viewer is found beside it, or in the
  // helper directory it is installed in, relative to this one.
  std::filesystem::path install_dir;

  // Lines 1-3 of TALWICK.CFG.
  std::string SystemAddress;
  std::string BbsName;
  std::string SysopName;
  // The menu's answer, and the answers the edit and drop dialogs leave for the menu.
  std::string MenuChoice;
  std::string MakeAnswer;
  std::string DropAnswer;
  // The dialogs' current record: the node they last found, or the Make command read last.
  NodeRecord node;
};

}  // namespace talwick
