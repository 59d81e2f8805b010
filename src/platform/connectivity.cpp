/*
 * Maps Qt's view of the network to a list of one ConnectivityKind and hands out the source in use.
 * Either Qt signal leads to a fresh checkConnectivity(), whose result goes out through changed().
 * setConnectivity() only swaps a pointer, so slots already connected stay with the source they
 * were connected to.
 */
#include "platform/connectivity.h"

#include <QCoreApplication>
#include <QNetworkInformation>

namespace tixo::platform {

QString connectivityKindName(ConnectivityKind kind) {
  switch (kind) {
    case ConnectivityKind::bluetooth:
      return QStringLiteral("bluetooth");
    case ConnectivityKind::wifi:
      return QStringLiteral("wifi");
    case ConnectivityKind::ethernet:
      return QStringLiteral("ethernet");
    case ConnectivityKind::mobile:
      return QStringLiteral("mobile");
    case ConnectivityKind::none:
      return QStringLiteral("none");
    case ConnectivityKind::vpn:
      return QStringLiteral("vpn");
    case ConnectivityKind::other:
      return QStringLiteral("other");
  }
  // Reached only by a value that is no enumerator. The switch has no default label, so compilers
  // can warn when a new kind is left out.
  return QStringLiteral("other");
}

namespace {

class DesktopConnectivity final : public Connectivity {
 public:
  DesktopConnectivity() {
    // Reachability and the transport medium are all we read; a backend that
    // cannot report them is as good as none.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
      info_ = QNetworkInformation::instance();
    }
    if (!info_) return;
    // The new reachability alone does not decide the kind, so the slot reads both properties
    // again. When both change, listeners hear twice, possibly with the same list.
    connect(info_, &QNetworkInformation::reachabilityChanged, this,
            [this] { Q_EMIT changed(checkConnectivity()); });
    connect(info_, &QNetworkInformation::transportMediumChanged, this,
            [this] { Q_EMIT changed(checkConnectivity()); });
  }

  QList<ConnectivityKind> checkConnectivity() const override {
    // No backend: unknown, which counts as connected.
    if (!info_) return {ConnectivityKind::other};
    // Reachability is judged before the medium: Disconnected gives none whatever medium is
    // reported. Local and Site go on to the medium, so Site over WiFi gives {wifi}, which does not
    // promise that the internet can be reached.
    const auto reachability = info_->reachability();
    if (reachability == QNetworkInformation::Reachability::Disconnected) return {ConnectivityKind::none};
    if (reachability == QNetworkInformation::Reachability::Unknown) return {ConnectivityKind::other};
    switch (info_->transportMedium()) {
      case QNetworkInformation::TransportMedium::Ethernet:
        return {ConnectivityKind::ethernet};
      case QNetworkInformation::TransportMedium::Cellular:
        return {ConnectivityKind::mobile};
      case QNetworkInformation::TransportMedium::WiFi:
        return {ConnectivityKind::wifi};
      case QNetworkInformation::TransportMedium::Bluetooth:
        return {ConnectivityKind::bluetooth};
      case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    return {ConnectivityKind::other};
  }

 private:
  // Borrowed: the instance belongs to Qt.
  QNetworkInformation* info_ = nullptr;
};

// Not owned, so it must be reset with setConnectivity(nullptr) before the installed source is
// destroyed.
Connectivity* installed = nullptr;

}  // namespace

std::unique_ptr<Connectivity> makeDesktopConnectivity() { return std::make_unique<DesktopConnectivity>(); }

Connectivity& connectivity() {
  if (installed) return *installed;
  static std::unique_ptr<Connectivity> desktop = makeDesktopConnectivity();
  return *desktop;
}

void setConnectivity(Connectivity* source) { installed = source; }

}  // namespace tixo::platform
