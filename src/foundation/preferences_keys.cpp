/*
 * Holds the table of preference keys and the typed reads and writes that work on its entries. An
 * access takes the current store, builds the stored key from the entry and its parts, and calls
 * the store operation for its type. With no store, reads give the default and writes and removals
 * do nothing. An entry's kind is not compared with the function used, so the caller picks the one
 * that fits.
 */
#include "foundation/preferences_keys.h"

#include <array>

namespace tixo::prefs {
namespace {

using foundation::lib_veko_data_shared_preference::currentPreferenceStore;
using foundation::lib_veko_data_shared_preference::setPreferenceCode;

// The size is written out and must grow with the list: one entry too many does not compile, while
// a size above the number of entries would leave null pointers that findKey() dereferences.
constexpr std::array<const PreferenceKey*, 27> kInventory = {
    &kIsLoginState,
    &kSocketIsConnected,
    &kSocketIsClosed,
    &kLastUsedIcomSignal,
    &kAppLifecycleState,
    &kCamState,
    &kVekoVersion,
    &kDevDomainEnable,
    &kDevDebugEnable,
    &kUseNowNoAccount,
    &kServiceNotiLast,
    &kEdrSystemPromptForTcomment,
    &kEdrSystemPromptForFinal,
    &kGameFlag,
    &kAdvertisementFlag,
    &kNotificationMute,
    &kNotificationPined,
    &kNoticeEnabled,
    &kNoticeVisible,
    &kNoticeArticlecode,
    &kRecentInput,
    &kRoomBgColorSelection,
    &kChatImageCache,
    &kChatFileCache,
    &kChatTempVekoSchedule,
    &kServiceNotiRead,
    &kServiceNotiNomoreshow,
};

}  // namespace

std::span<const PreferenceKey* const> inventory() { return kInventory; }

const PreferenceKey* findKey(QStringView name) {
  // Compares the bare name exactly, case included: "GAME_FLAG" is found, but the stored key
  // "GAME_FLAG_0_0" yields nullptr.
  for (const PreferenceKey* key : kInventory) {
    if (key->name == name) return key;
  }
  return nullptr;
}

QString storedKey(const PreferenceKey& key, const PrefPart& a, const PrefPart& b) {
  const QString name = key.name.toString();
  // With a "g" and b "r", kVekoVersion gives "veko_version", kGameFlag gives "GAME_FLAG_0_0" and
  // kRecentInput gives "recent_input_g_r".
  switch (key.parts) {
    case KeyParts::Exact:
      return name;
    case KeyParts::BothEmpty:
      // QString() is an empty part, not an absent one; std::nullopt here would turn
      // "dev_debug_enable__" into "dev_debug_enable_null_null".
      return setPreferenceCode(name, QString(), QString());
    case KeyParts::BothZero:
      return setPreferenceCode(name, QStringLiteral("0"), QStringLiteral("0"));
    case KeyParts::GroupRoom:
    case KeyParts::RoomMessage:
    case KeyParts::Given:
      return setPreferenceCode(name, a, b);
  }
  return name;
}

bool readBool(const PreferenceKey& key, const PrefPart& a, const PrefPart& b) {
  const PreferencesStore* store = currentPreferenceStore();
  if (!store) return key.boolDefault;
  // A stored false is a value and wins over the default: for kNoticeEnabled it gives false, while
  // an absent key gives true.
  return store->getBool(storedKey(key, a, b)).value_or(key.boolDefault);
}

int readInt(const PreferenceKey& key, const PrefPart& a, const PrefPart& b) {
  const PreferencesStore* store = currentPreferenceStore();
  if (!store) return key.intDefault;
  const std::optional<qint64> v = store->getInt(storedKey(key, a, b));
  return v ? int(*v) : key.intDefault;
}

QString readText(const PreferenceKey& key, const PrefPart& a, const PrefPart& b,
                 const QString& defaultValue) {
  const PreferencesStore* store = currentPreferenceStore();
  if (!store) return defaultValue;
  return store->getString(storedKey(key, a, b)).value_or(defaultValue);
}

// Suits entries whose parts are fixed or unused; a per-room entry written this way would land
// under its name plus "__", apart from the values of the rooms.
void writeBool(const PreferenceKey& key, bool value) { writeBool(key, QString(), QString(), value); }

void writeBool(const PreferenceKey& key, const PrefPart& a, const PrefPart& b, bool value) {
  if (PreferencesStore* store = currentPreferenceStore()) store->setBool(storedKey(key, a, b), value);
}

void writeInt(const PreferenceKey& key, const PrefPart& a, const PrefPart& b, int value) {
  if (PreferencesStore* store = currentPreferenceStore()) store->setInt(storedKey(key, a, b), value);
}

void writeText(const PreferenceKey& key, const QString& value) {
  writeText(key, QString(), QString(), value);
}

void writeText(const PreferenceKey& key, const PrefPart& a, const PrefPart& b, const QString& value) {
  if (PreferencesStore* store = currentPreferenceStore()) store->setString(storedKey(key, a, b), value);
}

void remove(const PreferenceKey& key, const PrefPart& a, const PrefPart& b) {
  if (PreferencesStore* store = currentPreferenceStore()) store->remove(storedKey(key, a, b));
}

}  // namespace tixo::prefs
