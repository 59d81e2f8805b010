#pragma once
// Fills the local cache (kestil.db under TIXO_DATA_DIR) with the stored
// state of a heavy user: groups, members, rooms, messages and boxes, each
// row written in the form the application itself stores.

#include "foundation/json.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace startup_bench {

struct CacheSize {
  int groups = 20;
  int users = 5000;
  int rooms = 2000;
  int messages = 100000;
  int boxes = 2000;
};

// What the server knows of the generated user.
struct GeneratedCache {
  QString me;                      // the stored user's code
  std::vector<tixo::Json> groups;  // the group maps the server answers
  tixo::Json account;              // the stored account record
};

// The user and groups a cache of that size holds (nothing is written).
GeneratedCache describeCache(const CacheSize& size);

// Writes the cache through the application's database helper (schema, then
// one transaction on its connection); answers the bytes of the JSON texts
// written. Runs the event loop while it waits.
std::uint64_t writeCache(const CacheSize& size);

}  // namespace startup_bench
