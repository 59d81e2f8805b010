/*
 * The registered holder is looked up on each call, so one registered later replaces the fallback,
 * which is never deleted.
 */
#include "widgets/edr_mode.h"

#include "widgets/holder_registry.h"

namespace tixo::widgets::edr_mode {

IsPortfolioEditEnvProvider& portfolioEditEnv() {
  if (auto* registered = tixo::shell::lookupHolder<IsPortfolioEditEnvProvider>()) return *registered;
  static IsPortfolioEditEnvProvider* fallback = new IsPortfolioEditEnvProvider;
  return *fallback;
}

}  // namespace tixo::widgets::edr_mode
