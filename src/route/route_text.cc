#include "route/route_text.h"

#include <stdexcept>

namespace talwick {

std::string RouteText(std::string_view, std::string_view, std::span<const NodeRecord>) { return {}; }
std::string BuildRouteText(const std::filesystem::path&, std::string_view, std::string_view, NodeRecord&) { return {}; }
void WriteRouteFile(const std::filesystem::path&, std::string_view) {}

}  // namespace talwick
