#pragma once
// Typed access to the preferences store under the application's key scheme.
//
// A stored key is the name, "_", part a, "_", part b: an empty part stays
// empty (a name with two empty parts ends in "__"), an absent part is written
// "null". A part is a text or std::nullopt (absent; so is a bare {}), and an
// empty part is QString() or "":
//
//   getVekoPreferBool("GAME_FLAG", "0", "0");                 // "GAME_FLAG_0_0"
//   getVekoPreferString("recent_input", group, room);         // "recent_input_<g>_<r>"
//   setPreferenceCode("chat_FileCache", std::nullopt, "12");  // "chat_FileCache_null_12"
//
// Every call takes the store anew from the store source: the holder that owns
// the store installs it once the store has arrived. Until then (no store)
// reads yield their defaults and writes and removals do nothing, without
// failing. The inventory of keys, with their kinds and defaults, is in
// preferences_keys.h.
//
// All functions are called on the UI thread.

#include "foundation/preferences_store.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tixo::foundation::lib_veko_data_shared_preference {

using PrefPart = std::optional<QString>;

// --- where the store comes from ---
// Returns the store to use, or nullptr while there is none.
using StoreSource = std::function<tixo::PreferencesStore*()>;
// Installs the source; an empty function restores the default, which is the
// process-wide store once it has been loaded (PreferencesStore::loadedInstance).
void setPreferenceStoreSource(StoreSource source);
tixo::PreferencesStore* currentPreferenceStore();

// --- the staff check of the clear-all ---
// Answers whether the signed-in user is staff. Until one is installed the
// answer is false (this layer does not know who is signed in); the holder of
// the signed-in user installs one, e.g. [] { return isStaffUserCode(code); }.
using StaffCheck = std::function<bool()>;
void setStaffCheck(StaffCheck check);
// True when the user code is in the configured staff list (settings).
bool isStaffUserCode(const QString& userCode);

// --- the key scheme ---
QString setPreferenceCode(const QString& name, const PrefPart& a, const PrefPart& b);

// --- typed operations ---
// The boolean under the key; false when absent, of another kind, or no store.
bool getVekoPreferBool(const QString& name, const PrefPart& a, const PrefPart& b);
// Stores the boolean and completes when the file holds it (at once with no
// store). Memory holds the new value as soon as the call returns.
QCoro::Task<> setVekoPreferBool(QString name, PrefPart a, PrefPart b, bool value);
// The text under the key, else defaultValue (a stored empty text is a value).
QString getVekoPreferString(const QString& name, const PrefPart& a, const PrefPart& b,
                            const QString& defaultValue = QString());
// Stores the text; returns at once, the write finishes in the background.
void setVekoPreferString(const QString& name, const PrefPart& a, const PrefPart& b, const QString& value);
// Removes the key; returns at once.
void removeVekoPreferRecord(const QString& name, const PrefPart& a, const PrefPart& b);

// The room background colour index under "ROOM_BG_COLOR_SELECTION" and the
// parts; -1 (the default background) when absent or no store.
int getVekoPreferInt(const PrefPart& a, const PrefPart& b);
void setVekoPreferInt(const PrefPart& a, const PrefPart& b, int value);

// Removes every stored key that contains one of the non-empty items anywhere
// (not only at its start); empty items are skipped. Returns at once.
void removeVekoPreferByPrefix(const QStringList& items);

// Empties the store and completes when the emptied store is on disk, then
// writes versionText under "veko_version" and, when the signed-in user is
// staff, writes back "dev_domain_enable__" as it was before (false when it
// was absent) and completes when that is on disk.
QCoro::Task<> clearSharedPreferences(QString versionText);

}  // namespace tixo::foundation::lib_veko_data_shared_preference
