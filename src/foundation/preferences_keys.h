#pragma once
// Every key the application stores in the preferences, with its kind and the
// value a read yields when nothing is stored. Features that read or write the
// store directly use these, so that the whole inventory lives in one place:
//
//   using namespace tixo::prefs;
//   if (readBool(kNoticeEnabled, groupCode, roomCode)) showBanner();  // true unless stored false
//   writeText(kRecentInput, groupCode, roomCode, input);
//   writeBool(kIsLoginState, true);                                  // exact key, no parts
//
// How the stored key is made depends on the entry: exact keys are the bare
// name; fixed parts ("", "" or "0", "0") are filled in whatever is passed;
// per-room keys take (group code, room code), per-message keys (room code,
// message code), the service-notice keys (show type, notice text).

#include "foundation/preferences.h"

#include <QString>
#include <QStringView>

#include <span>

namespace tixo::prefs {

using PrefPart = foundation::lib_veko_data_shared_preference::PrefPart;

enum class KeyParts {
  Exact,        // the bare name
  BothEmpty,    // name + "__"
  BothZero,     // name + "_0_0"
  GroupRoom,    // group code, room code
  RoomMessage,  // room code, message code
  Given,        // two parts chosen by the feature
};

enum class ValueKind { Bool, Int, Text };

struct PreferenceKey {
  QStringView name;
  KeyParts parts;
  ValueKind kind;
  bool boolDefault = false;
  int intDefault = 0;
  // A text whose default the reading feature supplies (a built-in prompt).
  bool textDefaultFromCaller = false;
};

// --- exact keys ---
inline constexpr PreferenceKey kIsLoginState{u"isLoginState", KeyParts::Exact, ValueKind::Bool};
inline constexpr PreferenceKey kSocketIsConnected{u"socketisConnected", KeyParts::Exact, ValueKind::Bool};
inline constexpr PreferenceKey kSocketIsClosed{u"socketisClosed", KeyParts::Exact, ValueKind::Bool};
inline constexpr PreferenceKey kLastUsedIcomSignal{u"lastUsedIcomSignal", KeyParts::Exact, ValueKind::Text};
inline constexpr PreferenceKey kAppLifecycleState{u"appLifecycleState", KeyParts::Exact, ValueKind::Text};
inline constexpr PreferenceKey kCamState{u"cam_state", KeyParts::Exact, ValueKind::Bool};
inline constexpr PreferenceKey kVekoVersion{u"veko_version", KeyParts::Exact, ValueKind::Text};

// --- two empty parts ---
inline constexpr PreferenceKey kDevDomainEnable{u"dev_domain_enable", KeyParts::BothEmpty, ValueKind::Bool};
inline constexpr PreferenceKey kDevDebugEnable{u"dev_debug_enable", KeyParts::BothEmpty, ValueKind::Bool};
inline constexpr PreferenceKey kUseNowNoAccount{u"use_now_no_account", KeyParts::BothEmpty, ValueKind::Bool};
inline constexpr PreferenceKey kServiceNotiLast{u"tixo_service_noti_last", KeyParts::BothEmpty,
                                                ValueKind::Text};
inline constexpr PreferenceKey kEdrSystemPromptForTcomment{
    u"edr_system_prompt_for_tcomment", KeyParts::BothEmpty, ValueKind::Text, false, 0, true};
inline constexpr PreferenceKey kEdrSystemPromptForFinal{
    u"edr_system_prompt_for_final", KeyParts::BothEmpty, ValueKind::Text, false, 0, true};

// --- parts "0", "0" ---
inline constexpr PreferenceKey kGameFlag{u"GAME_FLAG", KeyParts::BothZero, ValueKind::Bool};
inline constexpr PreferenceKey kAdvertisementFlag{u"ADVERTISEMENT_FLAG", KeyParts::BothZero, ValueKind::Bool};

// --- per room: group code, room code ---
inline constexpr PreferenceKey kNotificationMute{u"notification_mute", KeyParts::GroupRoom, ValueKind::Bool};
inline constexpr PreferenceKey kNotificationPined{u"notification_pined", KeyParts::GroupRoom,
                                                  ValueKind::Bool};
// The pinned-notice banner shows until the user turns it off.
inline constexpr PreferenceKey kNoticeEnabled{u"notice_enabled", KeyParts::GroupRoom, ValueKind::Bool, true};
inline constexpr PreferenceKey kNoticeVisible{u"notice_visible", KeyParts::GroupRoom, ValueKind::Bool};
inline constexpr PreferenceKey kNoticeArticlecode{u"notice_articlecode", KeyParts::GroupRoom,
                                                  ValueKind::Text};
inline constexpr PreferenceKey kRecentInput{u"recent_input", KeyParts::GroupRoom, ValueKind::Text};
// An index into the room palette (0-7); -1 keeps the default background.
inline constexpr PreferenceKey kRoomBgColorSelection{u"ROOM_BG_COLOR_SELECTION", KeyParts::GroupRoom,
                                                     ValueKind::Int, false, -1};

// --- per message: room code, message code ---
inline constexpr PreferenceKey kChatImageCache{u"chat_ImageCache", KeyParts::RoomMessage, ValueKind::Text};
inline constexpr PreferenceKey kChatFileCache{u"chat_FileCache", KeyParts::RoomMessage, ValueKind::Text};
// The JSON text of a list of schedule records.
inline constexpr PreferenceKey kChatTempVekoSchedule{u"chat_TempVekoSchedule", KeyParts::RoomMessage,
                                                     ValueKind::Text};

// --- service notices: show type ("POPUP", "FULL_SCREEN"), then the notice ---
// Part b is the "yyyyMMdd:code" text stored under kServiceNotiLast.
inline constexpr PreferenceKey kServiceNotiRead{u"tixo_service_noti_read", KeyParts::Given, ValueKind::Bool};
// Part b is the notice code.
inline constexpr PreferenceKey kServiceNotiNomoreshow{u"tixo_service_noti_nomoreshow", KeyParts::Given,
                                                      ValueKind::Bool};

// Every entry above, in this order.
std::span<const PreferenceKey* const> inventory();
// The entry of a name, or nullptr.
const PreferenceKey* findKey(QStringView name);

// The stored key of an entry (parts are ignored where the entry fixes them).
QString storedKey(const PreferenceKey& key, const PrefPart& a = QString(), const PrefPart& b = QString());

// Reads: the stored value, else the entry's default (also with no store).
bool readBool(const PreferenceKey& key, const PrefPart& a = QString(), const PrefPart& b = QString());
int readInt(const PreferenceKey& key, const PrefPart& a = QString(), const PrefPart& b = QString());
// The stored text, else defaultValue (the empty text unless the feature has its own).
QString readText(const PreferenceKey& key, const PrefPart& a = QString(), const PrefPart& b = QString(),
                 const QString& defaultValue = QString());

// Writes: memory at once, disk in the background; nothing with no store.
void writeBool(const PreferenceKey& key, bool value);
void writeBool(const PreferenceKey& key, const PrefPart& a, const PrefPart& b, bool value);
void writeInt(const PreferenceKey& key, const PrefPart& a, const PrefPart& b, int value);
void writeText(const PreferenceKey& key, const QString& value);
void writeText(const PreferenceKey& key, const PrefPart& a, const PrefPart& b, const QString& value);
void remove(const PreferenceKey& key, const PrefPart& a = QString(), const PrefPart& b = QString());

}  // namespace tixo::prefs
