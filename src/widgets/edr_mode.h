#pragma once
// The window's portfolio-reference mode holder: the registered one
// (IsPortfolioEditEnvProvider in the window's holders), else one made for
// the process on first use. The record editor and the reference box view
// both read it.

#include "state/edr_providers.h"

namespace tixo::widgets::edr_mode {

IsPortfolioEditEnvProvider& portfolioEditEnv();

}  // namespace tixo::widgets::edr_mode
