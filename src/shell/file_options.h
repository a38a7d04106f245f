// --import, --recover and --check: the options that take a whole file at once.
#pragma once

#include <filesystem>

#include "base/clock.h"
#include "base/file_system.h"
#include "shell/command_line.h"
#include "shell/locale_text.h"
#include "shell/options.h"

namespace talwick {

// Runs kImport, kRecover or kCheck on the files in `dir`, which is there. RuntimeFailure
// when a file fails.
OptionOutcome RunFileOption(const CommandLine& line, const std::filesystem::path& dir,
                            const FileSystem& disk, const LocaleText& locale, const Clock& clock,
                            Output output);

}  // namespace talwick
