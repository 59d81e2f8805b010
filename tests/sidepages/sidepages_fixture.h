#pragma once
// Shared steps of the side pages' tests: running a task to its end, the
// preferences store, the staff lists, and saving a page's picture.

#include "foundation/preferences.h"
#include "foundation/preferences_store.h"
#include "foundation/settings.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "support/fake_clock.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <memory>

namespace sidepages_test {

template <typename T>
T run(QCoro::Task<T> task) {
  T result = QCoro::waitFor(std::move(task));
  tixo::test::spinEventLoop();
  return result;
}

inline std::unique_ptr<tixo::PreferencesStore> openPrefs() {
  auto store = run(tixo::PreferencesStore::open(tixo::PreferencesStore::defaultFilePath()));
  tixo::PreferencesStore* raw = store.get();
  tixo::foundation::lib_veko_data_shared_preference::setPreferenceStoreSource([raw] { return raw; });
  return store;
}

inline void detachPrefs() { tixo::foundation::lib_veko_data_shared_preference::setPreferenceStoreSource({}); }

// Signs in a member with this code and names it on the R&D staff list
// (or on none).
inline void signInAs(const QString& code, bool rndStaff) {
  auto me = std::make_shared<User>();
  me->userCode = code;
  tixo::models::model_hooks::setLoggedInUser([me] { return me; });
  if (rndStaff) {
    qputenv("TIXO_STAFF_RND_CODES", code.toUtf8());
  } else {
    qunsetenv("TIXO_STAFF_RND_CODES");
  }
  tixo::settings().reload();
}

inline void signOut() {
  tixo::models::model_hooks::setLoggedInUser({});
  qunsetenv("TIXO_STAFF_RND_CODES");
  tixo::settings().reload();
}

// Saves the widget's picture for review under <build>/screens/.
inline void saveScreen(QWidget& widget, const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  QDir().mkpath(dir);
  const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
  EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
}

}  // namespace sidepages_test
