#pragma once
// How the process's heap hands memory back to the system (glibc; nothing
// elsewhere).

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

// Hands the heap's free pages back to the system (after a burst of
// transient blocks, such as the start-up load's).
void releaseFreed();

}  // namespace tixo::heap
