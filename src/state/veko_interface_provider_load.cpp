// The start-up data load: the stored user, then the groups, the member pool,
// schedules, reactions, rooms, boxes, school records (sub window) and the
// message pool (main window), in that order; then the chat data of every
// room.

#include "api/service_credential.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/heap_policy.h"
#include "foundation/json_view.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "state/after_first_screen.h"
#include "state/edr_pool_sync.h"
#include "state/emotion_interface_provider.h"
#include "state/model_box_sync.h"
#include "state/model_chat_message_pool.h"
#include "state/model_chat_message_read_ahead.h"
#include "state/model_room_pool.h"
#include "state/model_user_pool.h"
#include "state/schedule_interface_provider.h"
#include "state/socket_conn_hooks.h"
#include "state/veko_auth_provider.h"
#include "state/veko_interface_provider.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"

#include <QHash>
#include <QSet>

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// How many already stored messages the launch fetch asks for again, so that
// messages the server changed just before the last exit are read fresh.
constexpr int kLaunchMessageGap = 50;

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

QCoro::Task<> nothingToDo() { co_return; }

// A task of any result as a task of none.
template <typename T>
QCoro::Task<> withoutResult(QCoro::Task<T> task) {
  T ignored = co_await task;
  Q_UNUSED(ignored);
}

// The stored user row's record. Throws when the row has no data text or the
// text is not a member map: a start with a damaged account row must not go
// on as somebody else.
UserPtr userOfRow(const tixo::Json& row) {
  const auto data = row.find("data");
  if (data == row.end() || !data->is_string()) throw StoredUserError("veko_user row has no data text");
  const tixo::JsonDocument doc =
      tixo::JsonDocument::parse(std::string_view(data->get_ref<const std::string&>()));
  if (!doc.ok()) {
    throw StoredUserError("veko_user data is not JSON: " + doc.error().toStdString());
  }
  if (!doc.root().isMap()) throw StoredUserError("veko_user data is not a member map");
  try {
    return User::fromJson(doc.root());
  } catch (const std::exception& e) {
    throw StoredUserError(std::string("veko_user data is not a member: ") + e.what());
  }
}

// A step of the load after the stored user is known. At a start its failure
// (a bad answer, a connection cut in the middle of a body, a table that does
// not read) costs only its own part: it is logged, the pools keep what the
// local tables gave them, and the refreshes that follow (the lists' timers
// and pulls, resume, a network that comes back) fetch again; the cache and
// the login are never touched for it. During a login the cache has just been
// emptied, so there is nothing to fall back on: the failure ends the load and
// the login reports it, rather than a login that claims success without the
// user's data.
void logStepFailure(const char* step, const std::exception& e) {
  tixoDebugPrint(QStringLiteral("ERROR loadAppInitData: ") + QString::fromLatin1(step) +
                 QStringLiteral("() ") + errorText(e) +
                 QStringLiteral(" -> 저장된 데이터로 계속, 다음 새로고침에서 다시 가져옴"));
}

QCoro::Task<> runStep(const char* step, bool passOver, QCoro::Task<> task) {
  try {
    co_await task;
  } catch (const std::exception& e) {
    if (!passOver) throw;
    logStepFailure(step, e);
  }
}

template <typename T>
QCoro::Task<> runStep(const char* step, bool passOver, QCoro::Task<T> task) {
  auto running = [](QCoro::Task<T> t) -> QCoro::Task<> {
    T ignored = co_await t;
    Q_UNUSED(ignored);
  }(std::move(task));
  auto guarded = runStep(step, passOver, std::move(running));
  co_await guarded;
}

// The message pool grouped by room code, each list in pool order and each
// message object once, built in one walk over the pool so that the room
// walks never scan the pool per room: a few thousand rooms over 100k
// messages.
class RoomMessages {
  // How far ahead of the walk records and their room codes are fetched.
  static constexpr qsizetype kPrefetchRecord = 16;
  static constexpr qsizetype kPrefetchText = 8;

 public:
  explicit RoomMessages(const ChatMessageList& pool) {
    const qsizetype n = pool.size();
    PointerSet seen(n);
    // One walk: each record is touched once, while it is in the cache.
    for (qsizetype i = 0; i < n; ++i) {
      // The records lie all over the heap: ask for the ones a few steps
      // ahead (and then their room codes' text) so that their loads overlap
      // instead of waiting one after the other.
      if (i + kPrefetchRecord < n) __builtin_prefetch(pool.at(i + kPrefetchRecord).get());
      if (i + kPrefetchText < n) {
        if (const ChatMessage* ahead = pool.at(i + kPrefetchText).get())
          __builtin_prefetch(ahead->roomcode.constData());
      }
      const ChatMessage* m = pool.at(i).get();
      if (!m || !seen.insert(m)) continue;
      auto it = slotOf_.constFind(m->roomcode);
      if (it == slotOf_.cend()) {
        it = slotOf_.insert(m->roomcode, qsizetype(lists_.size()));
        lists_.emplace_back();
      }
      lists_[size_t(*it)].append(pool.at(i));
    }
  }

  ChatMessageList of(const QString& roomCode) const {
    const auto it = slotOf_.constFind(roomCode);
    return it == slotOf_.cend() ? ChatMessageList{} : lists_[size_t(*it)];
  }

 private:
  // Open addressing over the pointers' values: the pool is walked once and
  // a repeated object is rare, so a flat table beats a node-based set.
  class PointerSet {
   public:
    explicit PointerSet(qsizetype expected) {
      std::size_t size = 16;
      while (size < std::size_t(expected) * 2) size <<= 1;
      table_.assign(size, 0);
      mask_ = size - 1;
    }
    // False when the pointer was inserted before.
    bool insert(const void* p) {
      const auto value = reinterpret_cast<std::uintptr_t>(p);
      std::size_t at = std::size_t((value >> 4) * 0x9E3779B97F4A7C15ull) & mask_;
      while (table_[at] != 0) {
        if (table_[at] == value) return false;
        at = (at + 1) & mask_;
      }
      table_[at] = value;
      return true;
    }

   private:
    std::vector<std::uintptr_t> table_;
    std::size_t mask_ = 0;
  };

  QHash<QString, qsizetype> slotOf_;
  std::vector<ChatMessageList> lists_;
};

VekoChatDataPtr chatDataOf(const RoomMainPtr& room, const RoomMessages& byRoom) {
  return std::make_shared<VekoChatData>(VekoChatData::Init{
      .groupCode = room->groupCode,
      .messages = byRoom.of(room->roomCode),
      .roomInfo = room,
      .roomType = room->roomType,
  });
}

}  // namespace

QCoro::Task<UserPtr> VEKO_INTERFACE_PROVIDER::loadAppInitData(QString description, bool isSubWindowFlag) {
  issubwindow = isSubWindowFlag;
  const qint64 startedMs = tixo::clock::monotonicMs();
  // The chunks of rows read below are transient blocks of a megabyte.
  tixo::heap::mapLargeBlocksApart();

  try {
    auto reading = initPlatformInfomation();
    co_await reading;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("ERROR loadAppInitData: initPlatformInfomation() ") + errorText(e));
  }

  isInitLoading = true;
  Q_EMIT changed();

  try {
    auto prefsReading = loadFromPrefs();
    co_await prefsReading;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("ERROR loadAppInitData: loadFromPrefs() ") + errorText(e));
  }

  chatDataPublic.clear();
  chatDataPersonal.clear();

  try {
    auto checking = databaseHelper->initNewTables(QStringLiteral("CHECK_ALL"));
    co_await checking;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("ERROR loadAppInitData: dbhelper.initNewTables() ") + errorText(e));
  }
  // The statistics read the whole file: after the first screen, when the
  // start holds such work.
  tixo::startup::afterFirstScreen().start([] { return VekoDatabaseHelper::instance().printDatabaseInfo(); },
                                          QStringLiteral("loadAppInitData printDatabaseInfo"));

  // The one step that ends the load with an error: without the stored user
  // nothing below knows whose data it is.
  VekoDatabaseHelper::Rows rows;
  try {
    auto userRows = databaseHelper->queryAllRows(QString::fromLatin1(tixo::store::table::user),
                                                 QStringLiteral("usercode ASC"));
    rows = co_await userRows;
  } catch (const StoredUserError&) {
    throw;
  } catch (const std::exception& e) {
    throw StoredUserError(std::string("veko_user cannot be read: ") + e.what());
  }
  localUserRows =
      QList<tixo::Json>(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));

  if (!localUserRows.isEmpty() && !isLoginProcess) {
    // Every call below presents the stored login's credential: it is read
    // before the first. Without one the service would refuse them all; the
    // main window then signs nobody in, keeps the cache and leaves the
    // sign-in to the shell. A sub window goes on with what its tables hold.
    UserPtr account = userOfRow(localUserRows.first());
    auto restoring = tixo::api::restoreServiceCredential(account->userCode);
    const bool held = co_await restoring;
    if (!held && !issubwindow) {
      tixoDebugPrint(QStringLiteral("loadAppInitData: the stored login has no credential") +
                     QStringLiteral(" -> a sign-in is asked, the cache is kept"));
      storedLoginWithoutCredential = std::move(account);
      localUserRows.clear();
    }
  }

  if (localUserRows.isEmpty()) {
    isInitLoading = false;
    if (storedLoginWithoutCredential) {
      isLoginState_ = false;  // the field only: the stored preference is the login's
      VEKO_LOGIN_INTERFACE().setIsSignedIn(false);
    }
    Q_EMIT changed();
  } else {
    // Two records of the same row: the account-level user and the member
    // the refresh below may replace. Both are read before either is kept.
    UserPtr account = userOfRow(localUserRows.first());
    UserPtr member = userOfRow(localUserRows.first());
    storedLoginWithoutCredential.reset();
    accountUser = std::move(account);
    userinfo = std::move(member);
    userPool.append(userinfo);
    isLoginState_ = true;  // the field only: nobody is told, nothing is written

    // The member pool, the rooms, the boxes and the stored messages are
    // read and parsed beside the steps before the ones that take them (only
    // the main window reads the messages).
    readAheadUserPool();
    tixo::models::model_room::readAheadStoredRooms();
    tixo::box::model::model_box_main::readAheadStoredBoxes();
    if (!issubwindow) {
      tixo::models::model_chat_message::readAheadStoredMessages();
      // The early fetch of a launch (not of a login that starts afresh).
      if (!isLoginProcess || loginKeepsCache)
        tixo::models::model_chat_message::readAheadLaunchSinceCode(kLaunchMessageGap);
    }

    // From here on every step is guarded (runStep): at a start, whatever one
    // of them meets, the later ones still run on the local tables.
    const bool passOver = !isLoginProcess;
    // A login over the user's own kept cache fetches as a start does (what
    // changed, written over the rows there); any other login fetches all.
    const bool loginTime = isLoginProcess && !loginKeepsCache;
    auto refreshing = runStep("updateLoginUserInfo", passOver,
                              updateLoginUserInfo(currentGroupInfo, userinfo, /*updatefromyora=*/true));
    co_await refreshing;

    QList<UserPtr>& models = tixo::models::model_user::userList();
    models.clear();
    models.append(userinfo);

    setProcessingLabel(getLocalizedLabel(QStringLiteral("그룹 정보 및 친구 목록 확인 중.")), isLoginProcess);

    const QString me = userinfo->userCode;
    tixo::detach(SCHEDULE_INTERFACE_INSTANCE().initSchedulePoolFromLocalDB(),
                 QStringLiteral("loadAppInitData initSchedulePoolFromLocalDB"));
    // The schedules from the server refresh the pool read from the table
    // just above: after the first screen, when the start holds such work.
    tixo::startup::afterFirstScreen().start(
        [me]() -> QCoro::Task<> {
          return withoutResult(SCHEDULE_INTERFACE_INSTANCE().getChatSchedules2(me));
        },
        QStringLiteral("loadAppInitData getChatSchedules2"));
    tixo::detach(EMOTION_INTERFACE_INSTANCE().initEmotionPoolFromLocalDB(),
                 QStringLiteral("loadAppInitData initEmotionPoolFromLocalDB"));

    // An answer that does not read leaves the groups the holder has, as a
    // refused call does; the member pool is still read from its table.
    QList<GroupMainPtr> groups;
    try {
      auto groupFetch = tixo::models::model_user::getGroup(me);
      groups = co_await groupFetch;
    } catch (const std::exception& e) {
      if (!passOver) throw;
      logStepFailure("model_user.getGroup", e);
      groups = userGroups;
    }
    auto poolUpdate =
        runStep("set_UserGroups_And_Update_UserPool", passOver,
                set_UserGroups_And_Update_UserPool(std::move(groups), /*fromDatabase=*/true,
                                                   /*forceRemove=*/false, /*initUserPool=*/true));
    co_await poolUpdate;

    // The stored rooms are in the structure before the fetch: a failed fetch
    // leaves them there.
    roomStructure.clear();
    tixo::models::model_room::GetRoomStructureOptions roomOptions;
    roomOptions.enable_update = !loginTime;
    roomOptions.isLaunchTime = true;
    roomOptions.isLoginTime = loginTime;
    auto roomFetch = runStep("model_room.getRoomStructure", passOver,
                             tixo::models::model_room::getRoomStructure(me, roomOptions));
    co_await roomFetch;

    tixoDebugPrint(QStringLiteral("-- 초기셋업 실행!!!! isLoginProcess: ") +
                   tixo::debug::text(isLoginProcess));
    messagePool.clear();

    setProcessingLabel(getLocalizedLabel(QStringLiteral("박스 메시지 확인 및 설정 중···")), isLoginProcess);
    auto boxSync = runStep("model_box_main.updateBoxPool", passOver,
                           tixo::box::model::model_box_main::updateBoxPool(
                               QString(), me, QStringLiteral("loadAppInitData"), loginTime));
    co_await boxSync;

    if (tixo::platform::isDesktop() && issubwindow) {
      setProcessingLabel(getLocalizedLabel(QStringLiteral("생기부 문서 확인 및 설정 중···")), isLoginProcess);
      auto documents = runStep("model_main.updateEdrMainPool", passOver,
                               tixo::state::model_main::updateEdrMainPool(loginTime));
      co_await documents;
      setProcessingLabel(getLocalizedLabel(QStringLiteral("생기부 권한 확인 및 설정 중···")), isLoginProcess);
      auto permissions = runStep("model_permission.updateEdrPermissionPool", passOver,
                                 tixo::state::model_permission::updateEdrPermissionPool(me, loginTime));
      co_await permissions;
    }

    if (!issubwindow) {
      tixo::models::model_chat_message::UpdateChatMessagePoolOptions messageOptions;
      messageOptions.storeflag = true;
      messageOptions.isLaunchTime = true;
      if (loginTime) {
        messageOptions.enable_update = false;
        messageOptions.isLoginTime = true;
        messageOptions.description = QStringLiteral("LoginTime");
      } else {
        messageOptions.gap = kLaunchMessageGap;
        messageOptions.enable_update = true;
        messageOptions.isLoginTime = false;
        messageOptions.description = QStringLiteral("app launch");
      }
      auto messageSync = runStep("model_ChatMessage.updateChatMessagePool", passOver,
                                 tixo::models::model_chat_message::updateChatMessagePool(me, messageOptions));
      co_await messageSync;
    }

    auto secondHalf = loadAppInitData_sub(localUserRows, description);
    co_await secondHalf;

    if (isLoginProcess) {
      isInitLoading = false;
      Q_EMIT changed();
    }
  }

  tixoDebugPrint(QStringLiteral("loadAppInitData() done! 실행  시간: ") +
                 QString::number(tixo::clock::monotonicMs() - startedMs) + QStringLiteral("ms"));
  if (!tixo::platform::isDesktop()) isInitLoading = false;
  isLoginProcess = false;
  loginKeepsCache = false;
  dropReadAheads();  // a step that did not run leaves its read behind
  // The load read every cached row into transient objects (the rows, their
  // JSON texts) before the records were made; they are freed now, and the
  // heap goes back to the system, so that the window starts with the
  // records' memory only and not with the peak of the load.
  tixo::heap::releaseFreed();
  // A copy: co_return of a member would move it out of the holder.
  UserPtr result = userinfo;
  co_return result;
}

QCoro::Task<UserPtr> VEKO_INTERFACE_PROVIDER::loadAppInitData_sub(QList<tixo::Json> rows,
                                                                  QString description) {
  const qint64 startedMs = tixo::clock::monotonicMs();
  tixoDebugPrint(QStringLiteral("loadAppInitData_sub(): 앱 초기화 ") + description + QStringLiteral("실행."));

  if (!rows.isEmpty()) {
    try {
      buildChatData();
    } catch (const std::exception& e) {
      // The lists build their chat data again as they open; the start goes on.
      if (isLoginProcess) throw;
      logStepFailure("loadAppInitData_sub", e);
    }

    if (!issubwindow) {
      // The device registration is not needed for the first screen: after
      // it, when the start holds such work.
      tixo::startup::afterFirstScreen().start(
          [usercode = userinfo->userCode, device = deviceId] {
            try {
              return tixo::state::socket_conn_hooks::saveFMCToken(usercode, device.value_or(QString()));
            } catch (const std::exception& e) {
              tixoDebugPrint(QStringLiteral("loadAppInitData_sub(): saveFMCToken() ") + errorText(e));
              return nothingToDo();
            }
          },
          QStringLiteral("loadAppInitData_sub saveFMCToken"));
    }
  }

  setProcessingLabel(getLocalizedLabel(QStringLiteral("모두 완료했습니다.")), isLoginProcess);
  tixoDebugPrint(QStringLiteral("loadAppInitData_sub() done! 실행  시간: ") +
                 QString::number(tixo::clock::monotonicMs() - startedMs) + QStringLiteral("ms"));

  VEKO_LOGIN_INTERFACE().setIsSignedIn(userinfo && userinfo->userCode != QLatin1String("0"));

  isInitLoading = false;
  if (!isLoginProcess) Q_EMIT changed();
  // A copy: co_return of a member would move it out of the holder.
  UserPtr result = userinfo;
  co_return result;
}

void VEKO_INTERFACE_PROVIDER::buildChatData() {
  // Nothing below waits: no other work runs between the rooms.
  const RoomMessages byRoom(messagePool);
  QSet<QString> groupCodes;
  for (const GroupMainPtr& g : std::as_const(userGroups)) {
    if (g) groupCodes.insert(g->groupCode);
  }
  // The walks hold their lists for their whole length: a change of a room
  // list during a walk would be a fault, never a silent skip.
  const RoomListPtr publicRooms = roomStructure.publicRooms;
  const RoomListPtr personalRooms = roomStructure.personalRooms;

  const QString publicTotal = QString::number(publicRooms->size());
  int counter = 0;
  for (const RoomMainPtr& room : *publicRooms) {
    if (!room || room->isDeleted || room->roomType == QLatin1String("2")) continue;
    ++counter;
    // The progress texts are shown during a login only: not made otherwise.
    if (isLoginProcess) {
      setProcessingLabel(
          getLocalizedLabel(QStringLiteral("우리의 방 설정 중(%1/%2)")).arg(counter).arg(publicTotal), true);
    }
    if (!groupCodes.contains(room->groupCode)) continue;
    addChatDataInPublic(chatDataOf(room, byRoom), /*notify=*/false);
  }

  const QString personalTotal = QString::number(personalRooms->size());
  setProcessingLabel(getLocalizedLabel(QStringLiteral("나만의 방 %1개 설정 중···")).arg(personalTotal),
                     isLoginProcess);
  setProcessingLabel(getLocalizedLabel(QStringLiteral("채팅방 목록 설정 마무리 중···")), isLoginProcess);
  tixoDebugPrint(QStringLiteral("localdb 나만의 방 정보 취합 실행 ") + personalTotal);

  counter = 0;
  for (const RoomMainPtr& room : *personalRooms) {
    if (!room || room->isDeleted || room->roomType == QLatin1String("1")) continue;
    ++counter;
    if (isLoginProcess) {
      setProcessingLabel(
          getLocalizedLabel(QStringLiteral("나만의 방 설정 중(%1/%2)")).arg(counter).arg(personalTotal),
          true);
    }
    // The user's own memo room belongs to no group of the user.
    if (!groupCodes.contains(room->groupCode) && room->privateType != QLatin1String("1")) continue;
    addChatDataInPersonal(chatDataOf(room, byRoom), /*notify=*/false);
  }

  if (!publicRooms->isEmpty() && !personalRooms->isEmpty()) {
    isInitLoading = false;
    Q_EMIT changed();
  }
}

void VEKO_INTERFACE_PROVIDER::signOutKeepingCache() {
  // The rows of the cache stay in the tables; what the window holds of her
  // goes, so nothing is shown or sent in her name until she signs in again.
  forgetStoredUser();
  loginKeepsCache = false;
}

void VEKO_INTERFACE_PROVIDER::forgetStoredUser() {
  accountUser = std::make_shared<User>();
  userinfo = std::make_shared<User>();
  userPool.clear();
  tixo::models::model_user::userList().clear();
  localUserRows.clear();
  isLoginProcess = false;
  isInitLoading = false;
  setIsLoginState(false);
  VEKO_LOGIN_INTERFACE().setIsSignedIn(false);
}
