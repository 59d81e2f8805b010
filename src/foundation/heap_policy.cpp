#include "foundation/heap_policy.h"

// Any C library header defines __GLIBC__ when the library is glibc.
#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tixo::heap {

namespace {

constexpr int kMapApartBytes = 128 * 1024;
// Blocks that come from the thread's heap, not mapped apart.
constexpr std::size_t kHeapBlockBytes = kMapApartBytes - 8 * 1024;

}  // namespace

void mapLargeBlocksApart() {
#if defined(__GLIBC__)
  // Both bounds, and as glibc keeps them when it raises them itself: the
  // trim bound is what lets a thread's heap give back the free space at its
  // top, and glibc raises it as well while it raises the mapping bound (the
  // start-up load may run after that has happened).
  static const bool set =
      mallopt(M_MMAP_THRESHOLD, kMapApartBytes) == 1 && mallopt(M_TRIM_THRESHOLD, 2 * kMapApartBytes) == 1;
  (void)set;
#endif
}

void reserveThreadHeap(std::size_t bytes) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  thread_local bool reserved = false;
  if (reserved) return;
  reserved = true;
  std::vector<void*> blocks;
  blocks.reserve(bytes / kHeapBlockBytes + 1);
  for (std::size_t taken = 0; taken < bytes; taken += kHeapBlockBytes)
    blocks.push_back(std::malloc(kHeapBlockBytes));
  for (void* block : blocks) std::free(block);
#else
  (void)bytes;
#endif
}

void releaseFreed() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace tixo::heap
