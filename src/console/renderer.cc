#include "console/renderer.h"

#include <stdexcept>

namespace talwick {

void Renderer::Present(const Screen&) {
  (void)charset_;
  (void)terminal_;
}

}  // namespace talwick
