#include "state/position_provider.h"

PositionProvider& PositionProvider::instance() {
  static auto* provider = new PositionProvider;  // lives as long as the process
  return *provider;
}
