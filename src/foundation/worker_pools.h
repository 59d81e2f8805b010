#pragma once
// The pools of background workers the program keeps besides Qt's global
// one (decoders, the store's statement thread, the preference writer), so
// that whoever waits for the program to settle can tell that work it handed
// off is still under way: the event loop looks idle while a worker runs.

class QThreadPool;

namespace tixo::worker_pools {

// Adds a pool; a pool that is destroyed leaves the list by itself.
void track(QThreadPool* pool);
// Whether a job runs or waits in Qt's global pool or in a tracked pool.
bool busy();

}  // namespace tixo::worker_pools
