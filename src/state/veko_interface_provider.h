#pragma once
// VEKO_INTERFACE_PROVIDER: the process-wide hub of the application's state.
//
// One instance per process, made on first use and alive until the process
// ends; screens and holders reach it through instance() (or the
// VEKO_INTERFACE_INSTANCE() shorthand). Plain fields are read and written
// directly by the other parts; the operations that say so notify listeners
// through changed(), synchronously on the UI thread.
//
// The holder owns its pools and records for the life of the process; other
// parts read and change them in place (the pools are shared, never copied
// on access). Look-ups by code go through the index each pool keeps beside
// its order (UserPool, ChatDataList, RoomMainStructure).
//
// The record layer reaches the holder through hooks (models/*_hooks.h);
// install() points them here. The start-up calls it once, right after making
// the holder, before anything reads a record.

#include "foundation/date_time.h"
#include "foundation/json.h"
#include "models/model_chat_message.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_room_structure.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "platform/device_info.h"
#include "state/chat_data_list.h"
#include "state/screen_handles.h"
#include "state/user_pool.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class VekoDatabaseHelper;
class GroupMain;

namespace tixo {
class PreferencesStore;
}
namespace tixo::api {
class HttpHelper;
}

class VEKO_INTERFACE_PROVIDER : public QObject {
  Q_OBJECT
 public:
  // The one holder. Once install() ran and until the preferences store is
  // attached, each call also starts initialize() (one request at a time; the
  // store is the same every time).
  static VEKO_INTERFACE_PROVIDER& instance();
  ~VEKO_INTERFACE_PROVIDER() override;

  // Makes this holder the application's: points the record layer's hooks
  // (user pool, logged-in user, room structure, last-read store, notices,
  // chat data by room, current group), the preferences' store source and
  // their staff check at it, and starts requesting the preferences store.
  // The start-up calls it once, right after making the holder. It is not
  // done on first use because lower layers reach the holder lazily (the
  // store asks for the sub-window flag) and their tests install doubles of
  // these hooks first.
  void install();
  bool isInstalled() const { return installed_; }

  // --- preferences and device information ---
  // Requests the preferences store and keeps it in prefs when it arrives.
  QCoro::Task<> initialize();
  // isLoginState := the stored "isLoginState" (false when absent or while
  // prefs is not attached); nobody is notified.
  QCoro::Task<> loadFromPrefs();
  // Fills deviceData and deviceId from the device-information facility. A
  // platform failure gives the map {"Error:": "Failed to get platform
  // version."}; any other error reaches the caller. The map is never logged
  // (it names the machine and its owner).
  QCoro::Task<> initPlatformInfomation();
  // The device map of the Windows fields, keys in their fixed order; sets
  // deviceId. digitalProductId is always written empty.
  tixo::Json _readWindowsDeviceInfo(const tixo::platform::WindowsDeviceInfo& info);

  // --- flags ---
  bool isLoginState() const { return isLoginState_; }
  // Stores, notifies, then writes the preference.
  void setIsLoginState(bool value);
  QCoro::Task<> _saveToPrefs(bool value);
  // Stores nothing; notifies the listeners (errors swallowed).
  void setKbdfocused(const QVariant& value);
  // Read from the preference "GAME_FLAG" (parts "0", "0") on every call; the
  // field follows. The setter writes the preference, then the field, and
  // notifies nobody.
  bool isGame();
  void setIsGame(bool value);
  // The same over "ADVERTISEMENT_FLAG"; the setter notifies.
  bool isOnCommercial();
  void setIsOnCommercial(bool value);
  bool auto_navigation_flag() const { return auto_navigation_flag_; }
  // Stores and notifies only when the value changes; listener errors are
  // swallowed.
  void setAuto_navigation_flag(bool value);
  int updateState() const { return updateState_; }
  // Stores and notifies; listener errors are swallowed.
  void setUpdateState(int value);
  // No system badge on this platform: completes with 0.
  QCoro::Task<int> setAppBadgeCount(QString description);

  // --- shared caches ---
  // Replaces the entry whose "groupcode" (as text) equals the map's, else
  // appends the map.
  void setMealDataBuffer(const tixo::Json& meal);

  // --- screens ---
  // Without roomCode: refreshes the open chat room. With one: reloads the
  // open room's recent messages when it shows that room. Nothing when no
  // room is open.
  void refreshCurrentCIF(std::optional<QString> roomCode = std::nullopt);
  // Opens the one-to-one room with user from the calling screen (context):
  // a room not yet on the server, or one the logged-in user left, opens
  // locally as a new room; any other through the notification routing.
  // Errors are logged, never thrown.
  QCoro::Task<> goto_PrivateConversation_ChatInterface(QObject* context, UserPtr user);

  // --- groups and the user pool ---
  // The current group, never null; the group list's entry of the same code
  // becomes the current group first.
  GroupMainPtr fnCurrentGroupInfo();
  // Stores the group; the group list's entry of its code takes its data.
  void setCurrentGroupInfo(GroupMainPtr group);
  // Group "0" with the logged-in user's code: accountUser. Otherwise the
  // pooled member of the pair (del_yn "N" unless withretired), else a new
  // placeholder of the asked codes that is not pooled. Never null.
  UserPtr PickUserFromPool(const QString& groupcode, const QString& usercode, bool withretired = false);
  // Empties the e-mail of another user's record (in the record itself), then
  // writes its row "groupcode/usercode" of veko_userpool.
  QCoro::Task<> recordToUserPool(UserPtr user);

  // --- chat data, read marks, unread counts ---
  // Drops deleted and mistyped entries from the public and personal lists,
  // rebuilds chatDataAll (public, then personal) and answers it.
  const QList<VekoChatDataPtr>& getAllChatData();
  // Room type "1" only (others: nothing): its room joins roomStructure, the
  // entry of its room code is replaced or it is appended; notifies when
  // notify. addChatDataInPersonal is the same for type "2".
  void addChatDataInPublic(VekoChatDataPtr chatData, bool notify);
  void addChatDataInPersonal(VekoChatDataPtr chatData, bool notify);
  // The entries of the group whose room is not deleted (rebuilt first when
  // update).
  QList<VekoChatDataPtr> getChatDataByGroupCode(const QString& groupcode, bool update = true);
  // The live entry of that room (public first), or null.
  VekoChatDataPtr getChatDataByRoomCode(const QString& roomcode);
  // A temporary code: empty, nothing sent. Otherwise the server's answer for
  // the logged-in user (empty on failure).
  QCoro::Task<QList<tixo::Json>> setChatLastRead(QString roomcode, QString msgcode);
  // 0 for "add_group" and "0"; else the sum of the non-negative unread
  // counts of the group's live rooms (of roomtype's kind when given).
  int getUnreadCountFromGroupCode(const QString& groupcode,
                                  std::optional<VEKOROOMTYPE> roomtype = std::nullopt, bool update = true);
  // The room (of the group, or of all with "all") changed last, or null.
  RoomMainPtr getMostRecentlyUpdatedRoom(const QString& groupCode);

  // --- process-wide dates ---
  // The local date and time at first use, kept for the life of the process.
  static tixo::DateTime _todayObject();
  // The local date at first use as "yyyyMMdd".
  static QString _todayCode();

  // With notifyFlag false nothing changes and nobody is notified. Otherwise
  // the label becomes message when one is given, else the text of tag
  // (processingLabelForTag), and the listeners are notified.
  void setProcessingLabel(std::optional<QString> message = std::nullopt, bool notifyFlag = true,
                          const QString& tag = QString());

  // The text a tag stands for in the processing overlay.
  static QString processingLabelForTag(const QString& tag);

  // --- fields ---
  // The platform's device-information facility.
  tixo::platform::DeviceInfoPlugin* deviceInfoPlugin = nullptr;
  // The preferences store, attached by initialize(); null until then (reads
  // yield their defaults, writes are skipped). Never detached.
  tixo::PreferencesStore* prefs = nullptr;
  // The start-up load is running; screens show their loading state.
  bool isInitLoading = true;
  // The local database (the one VekoDatabaseHelper instance).
  VekoDatabaseHelper* databaseHelper = nullptr;
  // The client of the last-read calls.
  std::unique_ptr<tixo::api::HttpHelper> apiClient;
  // Text of the full-screen processing overlay; the start screen and the
  // group list show it. Initially the localized "login".
  QString processingLabel;
  // This process runs the desktop sub window: the store writes nothing and
  // socket signals say so. Set before the sub window loads any data.
  bool issubwindow = false;
  // A login (or a reload after a cache reset) is in progress: progress texts
  // are shown and the start-up load takes its login variant.
  bool isLoginProcess = false;
  // The local cache was reset because its schema was older.
  bool isDatabaseReset = false;

  // The logged-in user's groups, in the order they were first added; empty
  // when the holder is built. The group fetch replaces it as a whole.
  QList<std::shared_ptr<GroupMain>> userGroups;

  // The application's package information; every text is "Unknown" until
  // the platform's values have been read (at start-up, or by the device
  // registration when it finds the version still unread).
  struct PackageInfo {
    QString appName = QStringLiteral("Unknown");
    QString packageName = QStringLiteral("Unknown");
    QString version = QStringLiteral("Unknown");
    QString buildNumber = QStringLiteral("Unknown");
    QString buildSignature = QStringLiteral("Unknown");
    QString installerStore = QStringLiteral("Unknown");
  };
  PackageInfo packageInfo;

  // Sent as "appinfo" in presence signals.
  QString appinfo;
  // Sent as "buildnumber" in socket signals; the start-up sets it from the
  // package build number.
  int buildnumber = kDefaultBuildNumber;
  // Prefix of the version label and of the stored version text.
  QString appNamePrefix = QStringLiteral("kestil ");
  // Id of the running voice or video call.
  QString calluuid;
  // This device's id: device registration and the socket "uuid". Absent
  // until initPlatformInfomation found one.
  std::optional<QString> deviceId;
  // The device map (see _readWindowsDeviceInfo); an empty object until read.
  tixo::Json deviceData = tixo::Json::object();

  // Public rooms of the user's groups for the box workspace, joined or not.
  ChatDataList chatDataPublicForBox;
  // Derived: the public entries, then the personal ones (getAllChatData).
  QList<VekoChatDataPtr> chatDataAll;
  ChatDataList chatDataPublic;    // room type "1"
  ChatDataList chatDataPersonal;  // room type "2"
  // Scratch list of getMostRecentlyUpdatedRoom.
  QList<RoomMainPtr> recentRoomBuffer;
  // The public and personal room lists.
  RoomMainStructure roomStructure;
  // Members of all the user's groups, one entry per group and user code.
  UserPool userPool;
  // Messages of all rooms, in arrival order.
  ChatMessageList messagePool;

  // Live states of the five main screens.
  ScreenHandle homeKey;           // Veko_Home
  ScreenHandle groupListKey;      // VekoGroupListViewState (VekoGroupListViewStateApi)
  ScreenHandle groupHomeKey;      // Veko_GroupHome
  ScreenHandle chatListKey;       // VekoChatListViewState (VekoChatListViewStateApi)
  ScreenHandle chatInterfaceKey;  // VekoChatInterfaceState (VekoChatInterfaceStateApi)

  // The group the user works in (code "0" until one is chosen).
  GroupMainPtr currentGroupInfo;
  // The account-level record of the logged-in user (group code "0").
  UserPtr accountUser;
  // The logged-in user as a member of the current group; code "0" when
  // nobody is logged in.
  UserPtr userinfo;
  // Shown for a user that cannot be found.
  UserPtr unknownUser;

  // Link previews already read, each with a "url" member.
  QList<tixo::Json> linkPreviewCache;
  // School-life class lists per group: {"groupcode", "data"}.
  QList<tixo::Json> classInfoBuffer;
  // School meals per group, each with a "groupcode" member.
  QList<tixo::Json> mealDataBuffer;
  // Last result of the full unread count.
  int unreadTotal = 0;
  // The rows of veko_user read by the start-up load.
  QList<tixo::Json> localUserRows;

  // The build number until the package's own is known.
  static constexpr int kDefaultBuildNumber = 402;

 Q_SIGNALS:
  void changed();

 private:
  VEKO_INTERFACE_PROVIDER();
  // Starts initialize() unless the store is attached or being requested.
  void requestPreferences();
  // The logged-in user's code ("0" when userinfo was emptied).
  QString myCode() const;
  // Notifies, logging instead of passing on what a listener throws.
  void notifySwallowing(const char* what);
  static QCoro::Task<> requestOnce(VEKO_INTERFACE_PROVIDER* holder);
  // The first entry of that room in list when its room is live and of the
  // list's type; finding a dead one there rebuilds the lists (which drops
  // it) and looks again.
  VekoChatDataPtr liveEntry(ChatDataList& list, const QString& roomcode, const QString& type);
  void addChatData(ChatDataList& list, const QString& type, VekoChatDataPtr chatData, bool notify);

  bool isOnCommercial_ = false;
  bool isGame_ = false;
  bool isLoginState_ = false;
  int updateState_ = 0;
  bool auto_navigation_flag_ = false;
  bool requestingPrefs_ = false;
  bool installed_ = false;
  // The revisions of the public and personal lists chatDataAll was built from.
  quint64 builtFromPublic_ = ~quint64(0);
  quint64 builtFromPersonal_ = ~quint64(0);
};

inline VEKO_INTERFACE_PROVIDER& VEKO_INTERFACE_INSTANCE() { return VEKO_INTERFACE_PROVIDER::instance(); }
