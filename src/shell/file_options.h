// --import, --recover and --check: the options that take a whole file at once.
#pragma once

#include "base/clock.h"
#include "base/disk.h"
#include "shell/command_line.h"
#include "shell/locale_text.h"
#include "shell/options.h"

namespace talwick {

// Runs kImport, kRecover or kCheck on the files of the disk; `notice` is told of a wait
// for the lock. What the files hold goes to `out` as RunOption says. RuntimeFailure when
// a file fails.
OptionOutcome RunFileOption(const CommandLine& line, const Disk& disk, const LocaleText& locale,
                            const Clock& clock, const LockWaitNotice& notice, Output output);

}  // namespace talwick
