#pragma once
// Shared pieces of the tests of the small shared components: running a task
// to its end, a preferences store in the test's own data folder, the debug
// lines written during a test, and where rendered checks put their PNGs.

#include "foundation/debug_channels.h"
#include "foundation/preferences.h"
#include "foundation/preferences_store.h"
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace misc_test {

template <typename T>
T run(QCoro::Task<T> task) {
  T result = QCoro::waitFor(std::move(task));
  tixo::test::spinEventLoop();
  return result;
}

inline void run(QCoro::Task<> task) {
  QCoro::waitFor(std::move(task));
  tixo::test::spinEventLoop();
}

// Debug lines are kept while DEBUGFLAG is on; each test case is its own
// process, so switching it on here never leaks into another case.
inline void captureDebugLines() {
  DEBUGFLAG = true;
  debugReportsNotifier().clear();
}

inline bool loggedLine(const QString& line) {
  for (const QString& l : debugReportsNotifier().lines()) {
    if (l.contains(line)) return true;
  }
  return false;
}

inline std::unique_ptr<tixo::PreferencesStore> openPrefs() {
  auto store = run(tixo::PreferencesStore::open(tixo::PreferencesStore::defaultFilePath()));
  tixo::PreferencesStore* raw = store.get();
  tixo::foundation::lib_veko_data_shared_preference::setPreferenceStoreSource([raw] { return raw; });
  return store;
}

inline void detachPrefs() { tixo::foundation::lib_veko_data_shared_preference::setPreferenceStoreSource({}); }

// Saves the widget's picture for review under <build>/screens/.
inline QString saveScreen(QWidget& widget, const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  QDir().mkpath(dir);
  const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
  EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
  return path;
}

}  // namespace misc_test
