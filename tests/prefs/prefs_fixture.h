#pragma once
// Shared pieces of the preferences tests: a frozen clock (so that nothing is
// written unless a test moves time or flushes), a store on a file in the
// test's own data folder, attached as the store the typed operations use, and
// a look at what the file holds.

#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/preferences.h"
#include "foundation/preferences_file.h"
#include "foundation/preferences_store.h"
#include "support/fake_clock.h"
#include "support/wait.h"

#include <QFile>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace prefs_test {

using tixo::PreferenceMap;
using tixo::PreferencesStore;
using tixo::PreferenceValue;
using tixo::foundation::lib_veko_data_shared_preference::PrefPart;

template <typename T>
T run(QCoro::Task<T> task) {
  T result = QCoro::waitFor(task);
  tixo::test::spinEventLoop();  // let finished writes report back
  return result;
}

inline void run(QCoro::Task<> task) {
  QCoro::waitFor(task);
  tixo::test::spinEventLoop();
}

inline QString prefsPath() { return PreferencesStore::defaultFilePath(); }

inline QByteArray fileBytes(const QString& path = prefsPath()) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// What the file holds; fails the test when it does not parse.
inline PreferenceMap onDisk(const QString& path = prefsPath()) {
  PreferenceMap values;
  int skipped = 0;
  QString detail;
  EXPECT_TRUE(tixo::prefs_file::parse(fileBytes(path), values, skipped, detail)) << detail.toStdString();
  EXPECT_EQ(skipped, 0);
  return values;
}

inline void writeFile(const QByteArray& bytes, const QString& path = prefsPath()) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

inline std::unique_ptr<PreferencesStore> openStore(const QString& path = prefsPath()) {
  return run(PreferencesStore::open(path));
}

inline void attach(PreferencesStore* store) {
  tixo::foundation::lib_veko_data_shared_preference::setPreferenceStoreSource([store] { return store; });
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = openStore();
    ASSERT_TRUE(store_);
    attach(store_.get());
  }
  void TearDown() override {
    tixo::foundation::lib_veko_data_shared_preference::setPreferenceStoreSource({});
    tixo::foundation::lib_veko_data_shared_preference::setStaffCheck({});
    store_.reset();
  }

  // Declared first: the store's timer must not outlive the clock it runs on.
  tixo::test::FakeClock clock_;
  std::unique_ptr<PreferencesStore> store_;
};

}  // namespace prefs_test
