#pragma once
// Helpers of the start-up and shell tests: running a start to its end,
// screenshots for review, and the registry's holder names.

#include "shell/app_start.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace shell_test {

// Runs a coroutine to its end on the event loop.
template <typename T>
T run(QCoro::Task<T> task) {
  return QCoro::waitFor(std::move(task));
}
inline void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

// Whether the task ends with an exception of type E (waitFor itself does not
// return when the task it waits for throws).
template <typename E, typename T>
QCoro::Task<bool> endsWith(QCoro::Task<T> task) {
  bool caught = false;
  try {
    co_await std::move(task);
  } catch (const E&) {
    caught = true;
  }
  co_return caught;
}
template <typename E, typename T>
bool throwsA(QCoro::Task<T> task) {
  return QCoro::waitFor(endsWith<E>(std::move(task)));
}

// Writes what the widget shows into the build folder for review.
inline void saveScreen(QWidget* widget, const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  widget->grab().save(dir + name + QStringLiteral(".png"));
}

// The main window's holders in their fixed order.
inline QStringList mainWindowHolderNames() {
  return {QStringLiteral("VekoAuthProvider"),
          QStringLiteral("VEKO_INTERFACE_PROVIDER"),
          QStringLiteral("RoomInvitationPoolProvider"),
          QStringLiteral("VEKO_SOCKETSERVICE_PROVIDER"),
          QStringLiteral("VekoListCardModel"),
          QStringLiteral("ADMIN_CENTRAL_PROVIDER"),
          QStringLiteral("KEY_INTERFACE_PROVIDER"),
          QStringLiteral("PositionProvider"),
          QStringLiteral("BOX_INTERFACE_PROVIDER"),
          QStringLiteral("BOX_PAINTING_PROVIDER"),
          QStringLiteral("EMOTION_INTERFACE_PROVIDER"),
          QStringLiteral("SCHEDULE_INTERFACE_PROVIDER"),
          QStringLiteral("Badgeprovider"),
          QStringLiteral("IsPortfolioEditEnvProvider"),
          QStringLiteral("EdrActivityContentProvider"),
          QStringLiteral("EdrActivityProvider"),
          QStringLiteral("EdrPermissionProvider"),
          QStringLiteral("EdrUserProvider"),
          QStringLiteral("EdrSectionProvider"),
          QStringLiteral("SelectedTabCodeProvider"),
          QStringLiteral("EdrTabProvider"),
          QStringLiteral("EdrFinalProvider"),
          QStringLiteral("EdrMainProvider"),
          QStringLiteral("EnterEdrTimeProvider")};
}

}  // namespace shell_test
