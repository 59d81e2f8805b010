#include "state/veko_auth_provider.h"

VekoAuthProvider& VekoAuthProvider::instance() {
  static auto* provider = new VekoAuthProvider;  // lives as long as the process
  return *provider;
}

void VekoAuthProvider::setIsSignedIn(bool value) {
  isSignedIn_ = value;
  Q_EMIT signedInChanged(value);
  Q_EMIT changed();
}
