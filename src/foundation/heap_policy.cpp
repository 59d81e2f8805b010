#include "foundation/heap_policy.h"

// Any C library header defines __GLIBC__ when the library is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tixo::heap {

namespace {

constexpr int kMapApartBytes = 128 * 1024;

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

void releaseFreed() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace tixo::heap
