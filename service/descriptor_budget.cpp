#include "descriptor_budget.h"

#include <sys/resource.h>

#include <algorithm>

namespace tixo::service {

namespace {

// The state file and its journal, the standard streams, thumbnail and video
// workers, Qt's own event descriptors and a margin.
constexpr rlim_t kReserve = 64;
constexpr rlim_t kRaiseTo = 65536;

}  // namespace

DescriptorBudget descriptorBudget() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) limit.rlim_cur = limit.rlim_max = 1024;
  const rlim_t wanted = std::min(limit.rlim_max, kRaiseTo);
  if (limit.rlim_cur < wanted) {
    rlimit raised = limit;
    raised.rlim_cur = wanted;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit.rlim_cur = wanted;
  }
  const rlim_t usable = limit.rlim_cur > kReserve + 8 ? limit.rlim_cur - kReserve : 8;
  DescriptorBudget budget;
  budget.limit = int(std::min<rlim_t>(limit.rlim_cur, rlim_t(1) << 30));
  // Three quarters to the API (three descriptors a connection at most), an
  // eighth each to the socket relay and the signaling relay.
  budget.apiConnections = int(std::max<rlim_t>(1, usable / 4));
  budget.relayConnections = int(std::max<rlim_t>(1, usable / 8));
  budget.signalingConnections = int(std::max<rlim_t>(1, usable / 8));
  return budget;
}

}  // namespace tixo::service
