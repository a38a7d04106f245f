// Counts the bytes held through operator new in this benchmark binary, to measure the
// peak memory of one piece of work.
#pragma once

#include <cstddef>

namespace talwick::bench {

// Bytes currently held through operator new (as the allocator sized the blocks).
std::size_t HeapBytesHeld();

// The highest number of bytes held at once since the last call, above what was held
// when that call was made. Call once before the work (its result is dropped) and once after.
std::size_t HeapPeakSinceLastCall();

}  // namespace talwick::bench
