#include "config/config_file.h"

#include <stdexcept>

namespace talwick {

void LoadConfiguration(Program&) {}
void WriteConfiguration(const std::filesystem::path&, std::string_view, std::string_view, std::string_view) {}

}  // namespace talwick
