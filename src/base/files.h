// The program's files: fixed names in one directory, matched without regard to case.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/dir_lock.h"
#include "base/file_system.h"

namespace talwick {

inline constexpr std::string_view kConfigFileName = "TALWICK.CFG";
inline constexpr std::string_view kNodeFileName = "NODE.DAT";
inline constexpr std::string_view kRouteFileName = "ROUTE.FD";
inline constexpr std::string_view kErrorLogName = "error.txt";
inline constexpr std::string_view kBatchFileName = "RUNIT.BAT";

// The file `name` in `dir`: an existing file of any spelling of the name, else `name`
// as given.
std::filesystem::path FindFile(const std::filesystem::path& dir, std::string_view name);

// Whether anything stands at `path`: a file of any kind, or a link, even one to nothing.
bool NameExists(const std::filesystem::path& path);

// Symbolic links at the program's names are followed only when their owner is trusted
// (TrustedLinkOwner): any other link, dangling or not, is an UntrustedLink failure of
// every function here, and nothing is read, written or made through it.

// Opens a file of the program: `flags` (never O_CREAT) with O_NONBLOCK and O_CLOEXEC
// added, so that no open waits (on a FIFO, say), then checks what was opened. A regular
// file, or a trusted link to one, gives its descriptor; anything else under the name (a
// device, a FIFO, a socket, a directory) is closed again unused and is a RuntimeFailure.
// -1 with errno set when the open itself fails.
int OpenRegularFile(const std::filesystem::path& path, int flags);
// The same, a missing file made with `mode` (O_CREAT added): a file made is made new
// (never through a link planted meanwhile) and its directory flushed to disk through
// `disk`.
int OpenOrMakeRegularFile(const std::filesystem::path& path, const FileSystem& disk, int flags,
                          mode_t mode = 0644);

// Everything in the file; RuntimeFailure when it cannot be read. For files of a known
// small size only: nothing bounds what it takes.
std::string ReadWholeFile(const std::filesystem::path& path);

// Takes the bytes of a file or of its replacement one piece at a time.
using ByteSink = std::function<void(std::string_view)>;

// The file's bytes in pieces of at most 64 KiB, in order, each handed to `take`, so that
// a large file is never held whole. RuntimeFailure when it cannot be read.
void ReadFileInPieces(const std::filesystem::path& path, const ByteSink& take);
// The same for an open descriptor of any kind (standard input, a pipe), read to its end;
// `name` is for the failure.
void ReadDescriptorInPieces(int fd, std::string_view name, const ByteSink& take);

// A file the sysop names on the command line, not one of the program's own: its bytes
// in pieces as ReadFileInPieces gives them, its links followed as any program follows
// them. RuntimeFailure when it cannot be read or is not a regular file.
void ReadNamedFileInPieces(const std::filesystem::path& path, const ByteSink& take);

// Replaces the file whole in one step: the bytes go to a temporary file in the same
// directory, are flushed to disk and renamed over the old file, so either the old or
// the complete new file stands. Where `path` is a trusted symbolic link, the file it
// points to is replaced (its temporary file beside it) and the link stays. The replacement keeps
// the old file's owner, group and mode where the process may set them (root may); a new file gets
// those of the directory's NODE.DAT and mode 0644. RuntimeFailure when any step fails, the flush of
// the directory too (the temporary file is removed), and when the name is not a regular file (it
// stays).
// The writes, flushes and rename go through `disk`.
void ReplaceFile(const std::filesystem::path& path, const FileSystem& disk, std::string_view bytes);
// The same, with the new bytes given piece by piece: `produce` hands each to its sink.
void ReplaceFileWith(const std::filesystem::path& path, const FileSystem& disk,
                     const std::function<void(const ByteSink&)>& produce);

// Removes what ReplaceFile leaves behind when a process dies in the middle: the
// temporary files of the program's own files (".NODE.DAT.Ab12Cd" beside NODE.DAT),
// regular files only. Runs under the directory's lock, so no talwick can be writing one
// then. What cannot be removed stays.
void RemoveLeftoverTemporaryFiles(const std::filesystem::path& dir, const LockWaitNotice& notice);

// Appends the bytes in one write, creating the file when missing (owned as NODE.DAT is,
// as ReplaceFile does; the directory flushed after the write). RuntimeFailure when the
// name is not a regular file.
void AppendToFile(const std::filesystem::path& path, const FileSystem& disk,
                  std::string_view bytes);

// Removes the file (of a trusted link, the link itself); a missing file is no failure,
// a name that leads to anything but a regular file is one (and stays).
void RemoveFile(const std::filesystem::path& path);

}  // namespace talwick
