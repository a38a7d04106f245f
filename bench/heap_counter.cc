// The benchmark binary's own global operator new and delete: every allocation is counted
// by the block size the allocator gave it, so a free subtracts exactly what was added.
#include "heap_counter.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace talwick::bench {
namespace {

// Relaxed order is enough for both counters: they are plain tallies, and no other data is
// published through them.
std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};
// Not atomic, and touched only by HeapPeakSinceLastCall, which must therefore not run on two
// threads at once.
std::size_t baseline = 0;

// Adds a new block to the tally and raises the peak if needed. Null passes through uncounted, so
// the callers can test the result for a failed allocation.
void* Count(void* block) {
  if (block == nullptr) return nullptr;
  std::size_t now = held.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
                    malloc_usable_size(block);
  std::size_t top = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads top, so the loop ends once this total is stored or another thread
  // has stored one at least as high.
  while (now > top && !peak.compare_exchange_weak(top, now, std::memory_order_relaxed)) {
  }
  return block;
}

void Uncount(void* block) {
  if (block != nullptr) held.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

void* Allocate(std::size_t size) {
  // malloc(0) may return null, which would look like a lack of memory; one byte avoids that.
  void* block = Count(std::malloc(size == 0 ? 1 : size));
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  std::size_t alignment = static_cast<std::size_t>(align);
  // aligned_alloc is given a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 =
  // 128, and 0 bytes become 64.
  std::size_t rounded = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
  void* block = Count(std::aligned_alloc(alignment, rounded));
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void Release(void* block) {
  // The size has to be read while the block is still allocated, so this comes before free.
  Uncount(block);
  std::free(block);
}

}  // namespace

std::size_t HeapBytesHeld() { return held.load(std::memory_order_relaxed); }

std::size_t HeapPeakSinceLastCall() {
  std::size_t top = peak.load(std::memory_order_relaxed);
  // With 1,000 bytes held at the last call and a peak of 5,000 since, the result is 4,000.
  std::size_t result = top > baseline ? top - baseline : 0;
  // What is held now becomes both the new baseline and the new peak, so blocks that outlive this
  // call are not charged to the next measurement.
  baseline = held.load(std::memory_order_relaxed);
  peak.store(baseline, std::memory_order_relaxed);
  return result;
}

}  // namespace talwick::bench

using talwick::bench::Allocate;
using talwick::bench::AllocateAligned;
using talwick::bench::Release;

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // The nothrow form reports failure as null, so the bad_alloc from Allocate must not leave this
  // function.
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
// Every form of delete ends in Release: free takes blocks from malloc and aligned_alloc alike, and
// the size comes from the allocator, not from the caller.
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
