/*
 * Reads and writes typed values in the preferences store under keys joined from a name and two
 * parts. Each operation asks the installable source for the store when it runs, so a store that
 * arrives or goes between calls is noticed. The two coroutines wait for the store's flush, while
 * the other writes return without waiting for one.
 */
#include "foundation/preferences.h"

#include "foundation/settings.h"

#include <QPointer>

#include <utility>

namespace tixo::foundation::lib_veko_data_shared_preference {
namespace {

using tixo::PreferencesStore;

// The one integer key of the typed operations.
const QString& roomBgColorName() {
  static const QString name = QStringLiteral("ROOM_BG_COLOR_SELECTION");
  return name;
}
constexpr int kNoRoomBgColor = -1;  // keeps the room's default background

// A function-local static is built at the first call, so the source can be installed even during
// another file's static initialisation.
StoreSource& storeSource() {
  static StoreSource source;
  return source;
}

StaffCheck& staffCheck() {
  static StaffCheck check;
  return check;
}

bool signedInIsStaff() {
  const StaffCheck& check = staffCheck();
  return check ? check() : false;
}

// Absent and empty parts must lead to different keys: for name "n" and b "12", an absent a gives
// "n_null_12" and an empty a gives "n__12".
QString partText(const PrefPart& part) { return part ? *part : QStringLiteral("null"); }

}  // namespace

void setPreferenceStoreSource(StoreSource source) { storeSource() = std::move(source); }

PreferencesStore* currentPreferenceStore() {
  const StoreSource& source = storeSource();
  // An installed source has the last word: when it returns nullptr, the process-wide store is not
  // tried instead.
  return source ? source() : PreferencesStore::loadedInstance();
}

void setStaffCheck(StaffCheck check) { staffCheck() = std::move(check); }

bool isStaffUserCode(const QString& userCode) { return tixo::settings().staffCodes().contains(userCode); }

QString setPreferenceCode(const QString& name, const PrefPart& a, const PrefPart& b) {
  return name + u'_' + partText(a) + u'_' + partText(b);
}

bool getVekoPreferBool(const QString& name, const PrefPart& a, const PrefPart& b) {
  PreferencesStore* store = currentPreferenceStore();
  if (!store) return false;
  return store->getBool(setPreferenceCode(name, a, b)).value_or(false);
}

// The name and parts are taken by value because a coroutine keeps a reference parameter as a
// reference, which would dangle if the caller's temporary died while the task was suspended.
QCoro::Task<> setVekoPreferBool(QString name, PrefPart a, PrefPart b, bool value) {
  PreferencesStore* store = currentPreferenceStore();
  if (!store) co_return;
  // A QCoro task starts running at the call, so this line is done before the caller gets the task
  // back, awaited or not.
  store->setBool(setPreferenceCode(name, a, b), value);
  QCoro::Task<bool> writing = store->flush();
  co_await writing;
}

QString getVekoPreferString(const QString& name, const PrefPart& a, const PrefPart& b,
                            const QString& defaultValue) {
  PreferencesStore* store = currentPreferenceStore();
  if (!store) return defaultValue;
  return store->getString(setPreferenceCode(name, a, b)).value_or(defaultValue);
}

void setVekoPreferString(const QString& name, const PrefPart& a, const PrefPart& b, const QString& value) {
  if (PreferencesStore* store = currentPreferenceStore())
    store->setString(setPreferenceCode(name, a, b), value);
}

void removeVekoPreferRecord(const QString& name, const PrefPart& a, const PrefPart& b) {
  if (PreferencesStore* store = currentPreferenceStore()) store->remove(setPreferenceCode(name, a, b));
}

int getVekoPreferInt(const PrefPart& a, const PrefPart& b) {
  PreferencesStore* store = currentPreferenceStore();
  if (!store) return kNoRoomBgColor;
  const std::optional<qint64> v = store->getInt(setPreferenceCode(roomBgColorName(), a, b));
  return v ? int(*v) : kNoRoomBgColor;
}

void setVekoPreferInt(const PrefPart& a, const PrefPart& b, int value) {
  if (PreferencesStore* store = currentPreferenceStore()) {
    store->setInt(setPreferenceCode(roomBgColorName(), a, b), value);
  }
}

void removeVekoPreferByPrefix(const QStringList& items) {
  for (const QString& item : items) {
    // Every text contains the empty text, so an empty item would remove every key.
    if (item.isEmpty()) continue;
    PreferencesStore* store = currentPreferenceStore();
    if (!store) return;
    // A snapshot: removing while walking the live key list would skip keys.
    const QStringList keys = store->keys();
    for (const QString& key : keys) {
      // The match is on plain text, not on whole parts: item "12" removes "recent_input_12_3" and
      // "recent_input_4_112" alike.
      if (key.contains(item)) store->remove(key);
    }
  }
}

QCoro::Task<> clearSharedPreferences(QString versionText) {
  const QString devDomainName = QStringLiteral("dev_domain_enable");
  const QString empty;
  // Must be read before clear(), which wipes the flag along with everything else.
  const bool devDomainEnable = getVekoPreferBool(devDomainName, empty, empty);
  // A QPointer turns null when its object is destroyed; a raw pointer would dangle after the await
  // and could not be tested.
  QPointer<PreferencesStore> store = currentPreferenceStore();
  if (!store) co_return;
  store->clear();
  QCoro::Task<bool> clearing = store->flush();
  co_await clearing;
  // The store may have gone while the clear was written.
  if (!store) co_return;
  // The bare name without parts is the key that storedKey() makes for kVekoVersion.
  store->setString(QStringLiteral("veko_version"), versionText);
  // For everyone else the task ends here, with the version text set but no second flush awaited.
  if (!signedInIsStaff()) co_return;
  store->setBool(setPreferenceCode(devDomainName, empty, empty), devDomainEnable);
  QCoro::Task<bool> keeping = store->flush();
  co_await keeping;
}

}  // namespace tixo::foundation::lib_veko_data_shared_preference
