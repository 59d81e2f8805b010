#pragma once
// What the endpoint clients read of the signed-in state without depending on
// the state holder: the holder installs the sources when it is made (the
// shipped app makes it at start-up); before that, or in a test without it,
// the user has no groups and the package information is a process-wide copy.

#include "models/model_group.h"

#include <QList>
#include <QString>

#include <functional>

namespace tixo::api {

// The application's package information as the device registration sends
// it ("Unknown" until read).
struct PackageInfo {
  QString appName = QStringLiteral("Unknown");
  QString packageName = QStringLiteral("Unknown");
  QString version = QStringLiteral("Unknown");
  QString buildNumber = QStringLiteral("Unknown");
  QString buildSignature = QStringLiteral("Unknown");
  QString installerStore = QStringLiteral("Unknown");
};

struct HeldState {
  // The groups the signed-in user belongs to, as held now.
  std::function<QList<GroupMainPtr>()> userGroups;
  // The held package information, read and filled in place.
  std::function<PackageInfo&()> packageInfo;
};

// The installed sources; an empty member answers the default above.
HeldState& heldState();
QList<GroupMainPtr> heldUserGroups();
PackageInfo& heldPackageInfo();

}  // namespace tixo::api
