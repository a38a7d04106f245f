#include "console/charset.h"

#include <stdexcept>

namespace talwick {

Charset ChooseCharset(const char*, const char*, const char*, const char*) { return Charset::kUtf8; }
Charset CharsetFromEnvironment() { return Charset::kUtf8; }

}  // namespace talwick
