#pragma once
// How the process's heap hands memory back to the system (glibc; nothing
// elsewhere).

#include <cstddef>

namespace tixo::heap {

// Blocks of 128 KiB and more (decoded pictures, chunks of rows read at the
// start) are always mapped apart and go back to the system when freed.
// glibc maps such a block apart only until one is freed; then it raises its
// bound and takes the next ones from the heap, where the small records made
// meanwhile keep the space they leave from ever going back: a list that
// scrolls through pictures, or a start-up load that reads a hundred
// megabytes in chunks, would keep that space for good. The bound past
// which a thread's heap gives back the free space at its top is fixed with
// it (glibc raises that one too). Once per process; the application's start
// calls it, and the start-up load for callers that run it on their own.
void mapLargeBlocksApart();

// Lets the calling thread's heap reach `bytes` at once, the first time the
// thread calls it (a no-op after that). glibc grows a thread's heap by the
// few pages each allocation lacks, and every growth takes the process's
// address-space lock, which the other threads' page faults wait for: the
// start-up load's parsers, making thousands of records each, grew their
// heaps thousands of times and mostly waited on each other. The blocks
// taken for it are freed at once and their pages go back to the system;
// the heap keeps only its reach, so nothing stays resident.
void reserveThreadHeap(std::size_t bytes);

// Hands the heap's free pages back to the system (after a burst of
// transient blocks, such as the start-up load's).
void releaseFreed();

}  // namespace tixo::heap
