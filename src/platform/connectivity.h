#pragma once
// The platform's network-connectivity source, for the socket service.
//
// The desktop implementation reads QNetworkInformation. Where no backend
// loads (machines without NetworkManager, CI), connectivity is unknown and
// treated as connected ({Other}), never as offline. Tests install
// FakeConnectivity and drive changes by hand.

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace tixo::platform {

// The kinds in the platform's order.
enum class ConnectivityKind { bluetooth, wifi, ethernet, mobile, none, vpn, other };

QString connectivityKindName(ConnectivityKind kind);

class Connectivity : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~Connectivity() override = default;

  // The current kinds; the first one counts. Never empty for the desktop
  // implementation.
  virtual QList<ConnectivityKind> checkConnectivity() const = 0;

 Q_SIGNALS:
  // The kinds after a change.
  void changed(const QList<ConnectivityKind>& kinds);
};

// The process-wide source: the installed one, else the desktop
// implementation (made on first use).
Connectivity& connectivity();
// Installs a source (tests); nullptr restores the desktop implementation.
// The caller keeps ownership.
void setConnectivity(Connectivity* source);

// Over QNetworkInformation where a backend loads.
std::unique_ptr<Connectivity> makeDesktopConnectivity();

// A double whose kinds are set by hand; setKinds() announces the change.
class FakeConnectivity final : public Connectivity {
  Q_OBJECT
 public:
  explicit FakeConnectivity(QList<ConnectivityKind> kinds = {ConnectivityKind::ethernet},
                            QObject* parent = nullptr)
      : Connectivity(parent), kinds_(std::move(kinds)) {}

  QList<ConnectivityKind> checkConnectivity() const override { return kinds_; }
  void setKinds(QList<ConnectivityKind> kinds) {
    kinds_ = std::move(kinds);
    Q_EMIT changed(kinds_);
  }

 private:
  QList<ConnectivityKind> kinds_;
};

}  // namespace tixo::platform
