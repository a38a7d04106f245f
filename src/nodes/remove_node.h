// Takes a node out of NODE.DAT without ever leaving the list missing or half written.
#pragma once

#include <filesystem>
#include <string_view>

namespace talwick {

// Rebuilds NODE.DAT in `dir` without every record whose address matches `text` by the
// case-insensitive rule; the others keep their order and their own hold flags. The new
// list is put in place in one step, so either the old or the complete new list stands.
void RemoveNode(const std::filesystem::path& dir, std::string_view text);

}  // namespace talwick
