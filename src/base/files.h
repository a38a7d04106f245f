// The program's files: fixed names in one directory, matched without regard to case.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace talwick {

inline constexpr std::string_view kConfigFileName = "TALWICK.CFG";
inline constexpr std::string_view kNodeFileName = "NODE.DAT";
inline constexpr std::string_view kRouteFileName = "ROUTE.FD";
inline constexpr std::string_view kErrorLogName = "error.txt";
inline constexpr std::string_view kBatchFileName = "RUNIT.BAT";

// The file `name` in `dir`: an existing file of any spelling of the name, else `name`
// as given.
std::filesystem::path FindFile(const std::filesystem::path& dir, std::string_view name);

// Everything in the file; RuntimeFailure when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// Replaces the file whole in one step: the bytes go to a temporary file in the same
// directory, are flushed to disk and renamed over the old file, so either the old or
// the complete new file stands. Where `path` is a symbolic link, the file it points
// to is replaced. RuntimeFailure when any step fails (the temporary file is removed).
void ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

// Appends the bytes in one write, creating the file when missing.
void AppendToFile(const std::filesystem::path& path, std::string_view bytes);

// Removes the file; a missing file is no failure.
void RemoveFile(const std::filesystem::path& path);

}  // namespace talwick
