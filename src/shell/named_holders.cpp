#include "shell/named_holders.h"

BOX_PAINTING_PROVIDER& BOX_PAINTING_PROVIDER::instance() {
  static auto* holder = new BOX_PAINTING_PROVIDER;  // lives as long as the process
  return *holder;
}

QCoro::Task<> BOX_PAINTING_PROVIDER::initialize() {
  ++controllerGeneration_;
  Q_EMIT changed();
  co_return;
}
