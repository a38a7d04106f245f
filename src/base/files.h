// Files named by a path rather than by their name in the program's directory: a file the
// sysop names on the command line, standard input, and the viewer's route file.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/disk.h"

namespace talwick {

// The file `name` in `dir`: an existing file of any spelling of the name, else `name`
// as given.
std::filesystem::path FindFile(const std::filesystem::path& dir, std::string_view name);

// Whether anything stands at `path`: a file of any kind, or a link, even one to nothing.
bool NameExists(const std::filesystem::path& path);

// Opens the regular file at `path` with `flags` (never O_CREAT; O_NONBLOCK and O_CLOEXEC
// added), following only trusted links (UntrustedLink for another). Anything else under
// the name is a RuntimeFailure. -1 with errno set when the open itself fails.
int OpenRegularFile(const std::filesystem::path& path, int flags);

// The regular file at `path` opened to read as OpenRegularFile opens it; RuntimeFailure
// when it cannot be.
std::unique_ptr<ReadFile> OpenFileToRead(const std::filesystem::path& path);

// The bytes of an open descriptor of any kind (standard input, a pipe) in pieces of at
// most 64 KiB, read to its end; `name` is for the failure.
void ReadDescriptorInPieces(int fd, std::string_view name, const ByteSink& take);

// A file the sysop names on the command line, not one of the program's own: its bytes
// in pieces, its links followed as any program follows them. RuntimeFailure when it
// cannot be read or is not a regular file.
void ReadNamedFileInPieces(const std::filesystem::path& path, const ByteSink& take);
// The same without a failure raised: false, `why` set ("not a regular file", or the
// system's reason), when it cannot be opened or read to its end.
bool TryReadNamedFile(const std::filesystem::path& path, const ByteSink& take, std::string& why);

}  // namespace talwick
