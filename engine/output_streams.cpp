#include "engine/output_streams.h"

#include <cstdio>
#include <iostream>

namespace tixo::engine {

void resyncOutputStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
  // The C++ streams write through the C ones; a failed write before the
  // reopening left them in a failed state that would silence them for good.
  std::ios_base::sync_with_stdio(true);
  std::cout.clear();
  std::cerr.clear();
  std::clog.clear();
  // Qt's own messages go to stderr, which names the reopened stream each time.
}

}  // namespace tixo::engine
