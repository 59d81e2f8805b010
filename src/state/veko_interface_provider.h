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

#include "api/held_state.h"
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
#include <stdexcept>

class VekoDatabaseHelper;
class GroupMain;

namespace tixo {
class PreferencesStore;
}
namespace tixo::api {
class HttpHelper;
}

// The start-up load found no readable stored user (the veko_user table or
// its row): the one failure of the load that ends it.
class StoredUserError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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
  // Nothing here notifies the listeners: screens rebuild on their own or
  // through other notifications.
  //
  // The current group, never null; the group list's entry of the same code
  // becomes the current group first.
  GroupMainPtr fnCurrentGroupInfo();
  // Stores the group; the group list's entry of its code takes its data.
  void setCurrentGroupInfo(GroupMainPtr group);
  // The group list's first group of that code as a one-element list, or an
  // empty list.
  QList<GroupMainPtr> getUserGroup(const QString& groupcode) const;
  // The group list's first group of that code, or null.
  GroupMainPtr heldGroup(const QString& groupcode) const;
  // Refreshes userinfo as the member of group. Without updatefromyora the
  // logged-in user in group "0" becomes accountUser; otherwise (and for any
  // other group) the pooled member, or with updatefromyora the server's
  // record (which also replaces its pool entry, the stored account row when
  // it changed, and model_user.userList). The held group of that code
  // becomes the current group. User code "0" and the "add_group" card
  // change nothing; an empty server answer changes nothing.
  QCoro::Task<> updateLoginUserInfo(GroupMainPtr group, UserPtr user, bool updatefromyora = false);
  // Takes the server's list of the user's groups: with initUserPool or
  // forceRemove the listed groups not in it go; new ones are appended (held
  // ones are kept as they are). With fromDatabase the pool is first read
  // back from veko_userpool and each group's member fetch is started
  // without waiting; each arrival is merged by (group, user) with search
  // texts, and with initUserPool the group's member list gets every pooled
  // member of the group and the support user (code "1"), who is pooled and
  // stored once per group. Completes before the members arrive.
  QCoro::Task<> set_UserGroups_And_Update_UserPool(QList<GroupMainPtr> groups, bool fromDatabase,
                                                   bool forceRemove = false, bool initUserPool = false);
  // Replaces the pool by the rows of veko_userpool, newest first (a row that
  // does not decode is skipped; an empty table leaves the pool as it is);
  // the search texts of members of the given groups follow, after the first
  // screen when the start holds such work. Answers the newest row's
  // modifyDate, empty for an empty table.
  QCoro::Task<QString> readUserPoolFromDB(QList<GroupMainPtr> groups);
  // Starts reading and parsing the pool table beside the load's steps before
  // readUserPoolFromDB, which takes the records when no write reached the
  // table meanwhile.
  void readAheadUserPool();
  // Forgets every read started for the load that no step took.
  static void dropReadAheads();
  // Group "0" with the logged-in user's code: accountUser. Otherwise the
  // pooled member of the pair (del_yn "N" unless withretired), else a new
  // placeholder of the asked codes that is not pooled. Never null.
  UserPtr PickUserFromPool(const QString& groupcode, const QString& usercode, bool withretired = false);
  // The first pooled teacher (type "1") of that grade and class in the
  // group; null when grade or class is empty or nobody matches.
  UserPtr PickTeacherFromPool_By_GradeAnClassNumber(const QString& groupcode, const QString& grade,
                                                    const QString& userclass) const;
  // Every pooled record of the logged-in user, in all groups.
  QList<UserPtr> getMyInfomationFromUserPool() const;
  // Empties the e-mail of another user's record (in the record itself), then
  // writes its row "groupcode/usercode" of veko_userpool.
  QCoro::Task<> recordToUserPool(UserPtr user);
  // The pooled member as a one-element list; otherwise the server's answer,
  // pooled when its first user is the asked one. Empty when the server has
  // nobody or failed.
  QCoro::Task<QList<UserPtr>> checkAndSetupUserPool(QString groupcode, QString usercode);
  // Asks the server again (retired members included) and updates the pooled
  // member in place with a fresh search text, or pools the answer. Answers
  // the server's list; an answer about another user is not merged.
  QCoro::Task<QList<UserPtr>> runTime_TargetUserInformationUpdate(QString groupcode, QString usercode);
  // Fetches the group's members changed since the newest pooled change,
  // stores and merges them, then rebuilds every listed group's member list
  // from the pool.
  QCoro::Task<> getGroupMemberListBulk(QString groupcode);
  // The pooled member (group other than "0") changed last; times that do not
  // parse rank after all others. Null when there is none.
  UserPtr getMostRecentlyUpdatedMemberForBulk() const;
  // The member's search text in that group: the group's and the member's
  // names, then the role words of the group's kind (role name, department,
  // duty; in schools subject, grade, class and number, both spaced and
  // joined, and the linked users' names).
  static QString genSearchingTable(const GroupMain& group, User& user);
  // The built-in support member (code "1") of a group.
  static UserPtr supportUser(const QString& groupcode);
  // Member search of the pickers: the query is split at blanks and a member
  // must match every word. A word matches when the lower-cased display name
  // followed by the search text contains it, or else when the member's
  // lower-cased name matches it by Korean initial consonants ("ㄱㅎ" finds
  // "김하늘"). A query without words keeps every member. Order is kept.
  static QList<UserPtr> searchMembers(const QList<UserPtr>& members, const QString& query);
  static bool memberMatchesWord(const User& user, const QString& word);

  // --- chat data, read marks, unread counts ---
  // Drops deleted and mistyped entries from the public and personal lists,
  // rebuilds chatDataAll (public, then personal) and answers it.
  const QList<VekoChatDataPtr>& getAllChatData();
  // Room type "1" only (others: nothing): its room joins roomStructure, the
  // entry of its room code is replaced or it is appended; notifies when
  // notify. addChatDataInPersonal is the same for type "2".
  void addChatDataInPublic(VekoChatDataPtr chatData, bool notify);
  void addChatDataInPersonal(VekoChatDataPtr chatData, bool notify);
  // Files the chat data by its room's type ("1" or "2"), notifying; any
  // other type is ignored.
  void addChatDriverToUserChatData(VekoChatDataPtr chatData);
  // The entries of the group whose room is not deleted (rebuilt first when
  // update).
  QList<VekoChatDataPtr> getChatDataByGroupCode(const QString& groupcode, bool update = true);
  // The live entry of that room (public first), or null.
  VekoChatDataPtr getChatDataByRoomCode(const QString& roomcode);
  // The live entries of the group (rebuilt first).
  QList<VekoChatDataPtr> getChatDataByGroupInfo(const GroupMain& group);
  // The box workspace's public rooms of the group, as held.
  QList<VekoChatDataPtr> getPublicRoomChatDataForBox(const QString& groupcode) const;
  // Brings the message pool up to date and files the new messages into
  // their rooms (a room not held is fetched once and added with the message
  // as its only message; a code a room holds already is not added again).
  // Blocked messages are dropped. Each new message's unreads are the room's
  // members but the sender and the logged-in user. Starts the read-mark
  // refresh of every touched room. Answers the filed list.
  QCoro::Task<ChatMessageList> messageUpdate(QString description);
  // With isAllRead: the room's read mark moves to its newest held message
  // (after a message sync when it is there already) and the answer is one
  // map {usercode, lastread}; empty for an unknown or empty room or codes
  // that are not numbers. Otherwise the server's marks (userCode "all" or
  // one member): the logged-in user's mark only ever moves forward (a
  // stored mark that is not a number counts as lower than any server
  // value), the badges are recounted, and the server's list is answered.
  // Notifies when useNotify.
  QCoro::Task<QList<tixo::Json>> update_ChatData_LastRead_ByRoomCode(
      QString roomcode, bool isAllRead = false, bool useNotify = false,
      QString userCode = QStringLiteral("all"));
  // A temporary code: empty, nothing sent. Otherwise the server's answer for
  // the logged-in user (empty on failure).
  QCoro::Task<QList<tixo::Json>> setChatLastRead(QString roomcode, QString msgcode);
  // 0 for "add_group" and "0"; else the sum of the non-negative unread
  // counts of the group's live rooms (of roomtype's kind when given).
  int getUnreadCountFromGroupCode(const QString& groupcode,
                                  std::optional<VEKOROOMTYPE> roomtype = std::nullopt, bool update = true);
  // The unread count of every live room of chatDataAll (as built last) but
  // ignoreRoomCode's; stored in unreadTotal.
  int getUnReadFullCount(const QString& ignoreRoomCode = QString());
  // The unread count of the live rooms of chatDataAll (as built last) in
  // groups other than currentGroupCode.
  int otherGroupsUnreads(const QString& currentGroupCode = QString());
  // The room (of the group, or of all with "all") changed last, or null.
  RoomMainPtr getMostRecentlyUpdatedRoom(const QString& groupCode);

  // Empties the pools mirrored by the local cache (members, rooms,
  // messages) and the chat data built from them, then notifies. Runs on
  // every cache reset, so that nothing of the previous state outlives its
  // tables; member lists asked for before get no merge of their own.
  void clearPoolsAfterCacheReset();

  // --- start-up load ---
  // Fills the holder for the user stored in the local database: the stored
  // user, groups and member pool, schedules, reactions, rooms, boxes,
  // (sub window) school-record documents, (main window) the message pool,
  // then the chat data of every room. description only goes to the log.
  // Completes with userinfo (user code "0" when nobody is stored; no
  // request is made then). An error of a step that must succeed reaches
  // the caller with isInitLoading and isLoginProcess as they were.
  //
  // At a start only the stored user ends the load with an error
  // (StoredUserError: the veko_user table or its row cannot be read). Every
  // later step that fails (a bad answer, a connection cut in the middle of a
  // body) is logged and passed over: the pools keep what the local tables
  // hold, nothing of the cache or the login is touched, and the next
  // refresh, resume or reconnect fetches again. During a login (whose cache
  // was just emptied) a failed step ends the load with its error, so that
  // the login reports it.
  QCoro::Task<UserPtr> loadAppInitData(QString description, bool isSubWindowFlag = false);
  // Second half of the load: builds the chat data of the public and
  // personal rooms from the pools (rows: the stored user rows; nothing is
  // built without them), starts the device registration in the main
  // window, and tells the sign-in holder whether a user is signed in.
  QCoro::Task<UserPtr> loadAppInitData_sub(QList<tixo::Json> rows, QString description);
  // After a stored user that cannot be read: nobody is signed in, in memory
  // too (no presence or heartbeat goes out in the name of the user before),
  // and the loading and login flags are down. The tables stay as they are.
  void forgetStoredUser();
  // The same after the service refused the signed-in user's credential: she
  // sees the start screen, her cache stays for her next sign-in.
  void signOutKeepingCache();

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
  using PackageInfo = tixo::api::PackageInfo;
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
  // A start whose stored login has no login credential (none in the
  // keychain, none handed to this window): the load made no call and
  // signed nobody in, and the cache stays. Holds that login's account
  // record until a sign-in answers it; the shell asks once for the sign-in.
  UserPtr storedLoginWithoutCredential;
  // A login of the user the cache already holds (the stored row is hers):
  // loginProcessing keeps the tables, and the load fetches what changed as
  // a start does instead of everything.
  bool loginKeepsCache = false;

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
  // Merges one group's arrived member list (see
  // set_UserGroups_And_Update_UserPool).
  void mergeArrivedMembers(const GroupMainPtr& group, const QList<UserPtr>& arrived, bool initUserPool);
  static QCoro::Task<> fetchGroupMembers(GroupMainPtr group, bool initUserPool, quint64 epoch);
  // The search texts of the pooled members of these groups, made at once;
  // nothing when the pool was reset since `epoch`.
  QCoro::Task<> setPoolSearchTexts(QList<GroupMainPtr> groups, quint64 epoch);
  // The room walks of loadAppInitData_sub: the chat data of every public and
  // personal room from the pools.
  void buildChatData();

  bool isOnCommercial_ = false;
  bool isGame_ = false;
  bool isLoginState_ = false;
  int updateState_ = 0;
  bool auto_navigation_flag_ = false;
  bool requestingPrefs_ = false;
  bool installed_ = false;
  // Counts the cache resets, so that member lists asked for before one are
  // not merged after it.
  quint64 poolEpoch_ = 0;
  // The revisions of the public and personal lists chatDataAll was built from.
  quint64 builtFromPublic_ = ~quint64(0);
  quint64 builtFromPersonal_ = ~quint64(0);
};

inline VEKO_INTERFACE_PROVIDER& VEKO_INTERFACE_INSTANCE() { return VEKO_INTERFACE_PROVIDER::instance(); }
