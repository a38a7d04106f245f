#include "console/keys.h"

#include <stdexcept>

namespace talwick {

void KeyDecoder::Feed(std::string_view, std::vector<Key>&) { (void)charset_; }
void KeyDecoder::Flush(std::vector<Key>&) {}

}  // namespace talwick
