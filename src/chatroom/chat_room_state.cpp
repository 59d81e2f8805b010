// VekoChatInterfaceState: start, end, the first load and its completion,
// the list's bookkeeping, lifecycle, connectivity, scrolling and colour.

#include "chatroom/chat_room_state.h"

#include "api/service_reachability.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/platform_kind.h"
#include "foundation/preferences.h"
#include "foundation/preferences_store.h"
#include "foundation/text_helpers.h"
#include "socket/veko_socketservice_provider.h"
#include "state/badge_provider.h"
#include "state/box_interface_provider.h"
#include "state/emotion_interface_provider.h"
#include "state/model_box_sync.h"
#include "state/model_chat_message_pool.h"
#include "state/schedule_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/notifications_provider.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <exception>
#include <utility>

namespace prefs = tixo::foundation::lib_veko_data_shared_preference;
namespace mcm = tixo::models::model_chat_message;
using tixo::foundation::lib_veko_data_foundation::isTemporaryCode;
using tixo::platform::ConnectivityKind;

namespace {

// Preference names. firstFrameStep() passes each through setPreferenceCode() with the group and
// room codes before reading it.
const QString kRecentInput = QStringLiteral("recent_input");
const QString kNoticeEnabled = QStringLiteral("notice_enabled");
const QString kNoticeVisible = QStringLiteral("notice_visible");
const QString kNoticeArticleCode = QStringLiteral("notice_articlecode");

// toStdString() yields UTF-8, the encoding JSON text needs, so Korean names survive the
// conversion.
std::string js(const QString& text) { return text.toStdString(); }

// A member's text, empty when absent or null.
QString textOf(const tixo::Json& map, const char* key) {
  // Anything that is not an object also yields an empty text, so callers can pass a value of
  // unknown shape.
  if (!map.is_object()) return QString();
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return QString();
  return tixo::valueText(*it);
}

// Qt has no counterpart to detached, so that state never comes from here. A value outside the four
// known ones gives nullopt, and subscribe() then skips the notification.
std::optional<AppLifecycleState> lifecycleOf(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
      return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
      return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
      return AppLifecycleState::paused;
  }
  return std::nullopt;
}

// A missing key becomes an explicit JSON null, so a record built with this holds the key either
// way: {"file": "a"} asked for "thumb_w128" gives null, not an absent member.
tixo::Json nullable(const tixo::Json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  const auto it = map.find(key);
  return it == map.end() ? tixo::Json(nullptr) : *it;
}

// The presence is awaited, then the heartbeat changes: whether or not the
// room still exists by then.
QCoro::Task<> presenceThenHeartbeat(QCoro::Task<> sending, int seconds) {
  // A QCoro task can be moved but not copied, hence the move out of the parameter before awaiting.
  co_await std::move(sending);
  VEKO_SOCKETSERVICE_INSTANCE().setHeartbeatInterval(seconds);
}

// The room may be destroyed while the user is being reloaded. The QPointer turns null then, and
// refill is skipped.
QCoro::Task<> reloadLoginUser(QPointer<VekoChatInterfaceState> self, GroupMainPtr group, UserPtr user,
                              std::function<void()> refill) {
  auto updating = VEKO_INTERFACE_INSTANCE().updateLoginUserInfo(std::move(group), std::move(user));
  co_await updating;
  if (self && refill) refill();
}

// Listeners are told only when schedules were found; an empty answer causes no redraw.
QCoro::Task<> loadRoomSchedules(qint64 roomcode) {
  auto reading = SCHEDULE_INTERFACE_PROVIDER::instance().getSchedules(roomcode);
  const QList<VekoSchedulePtr> schedules = co_await reading;
  if (!schedules.isEmpty()) Q_EMIT SCHEDULE_INTERFACE_PROVIDER::instance().changed();
}

// The strings are taken by value because the coroutine outlives the caller's statement; references
// to the caller's temporaries would dangle after the first suspension.
QCoro::Task<> syncBoxes(QString groupcode, QString usercode, QString description) {
  auto syncing = tixo::box::model::model_box_main::updateBoxPool(std::move(groupcode), std::move(usercode),
                                                                 std::move(description));
  co_await syncing;
}

QCoro::Task<> loadReactions(QString usercode, QString roomcode) {
  auto reading =
      EMOTION_INTERFACE_PROVIDER::instance().getEmotionAsList(std::move(usercode), std::move(roomcode));
  co_await reading;
}

}  // namespace

// --- arguments ---

VekoChatInterfaceState::Args VekoChatInterfaceState::argsOfRoute(const tixo::routes::ChatRoomArgs& route) {
  // Both spellings "public" and "1" mean a public room. Any other text, the empty one included,
  // gives a personal room.
  Args args;
  args.chatData = route.chatData;
  const QString& type = route.roomType;
  args.roomType = type == QLatin1String("public") || type == QLatin1String("1") ? VEKOROOMTYPE::public_
                                                                                : VEKOROOMTYPE::personal;
  args.isNew = route.isNew;
  args.isPrivate = route.isPrivate;
  // An empty code or keyword is left unset, so later tests of the optional alone are enough to
  // know that there is a message to scroll to.
  if (route.initialMessageCode && !route.initialMessageCode->isEmpty())
    args.initialMessageCode = route.initialMessageCode;
  if (route.initialSearchKeyword && !route.initialSearchKeyword->isEmpty())
    args.initialSearchKeyword = route.initialSearchKeyword;
  return args;
}

VekoChatInterfaceState::Args VekoChatInterfaceState::argsOfRoute(const QVariantMap& route) {
  const std::optional<tixo::routes::ChatRoomArgs> read =
      tixo::shell::readArgs<tixo::routes::ChatRoomArgs>(route);
  // A route that cannot be read gives default arguments; the constructor then supplies chat data
  // of its own.
  return read ? argsOfRoute(*read) : Args{};
}

VekoChatInterfaceState::VekoChatInterfaceState(Args args, QObject* parent)
    : QObject(parent), args_(std::move(args)) {
  // chatData_ is never left null here, because room() and the loading code use it without a check.
  chatData_ = args_.chatData ? args_.chatData : std::make_shared<VekoChatData>();
  isNew_ = args_.isNew;
  screen_ = &tixo::chatroom::headlessScreen();
}

VekoChatInterfaceState::~VekoChatInterfaceState() {
  // An explicit dispose() has already cleared mounted_, so the teardown does not run twice.
  if (mounted_) dispose();
}

void VekoChatInterfaceState::setScreen(tixo::chatroom::ChatRoomScreen* screen) {
  // Null selects the headless screen, which lets the rest of the class call screen_ without
  // testing it. The pointer is borrowed: the caller's screen must stay alive as long as it is set
  // here.
  screen_ = screen ? screen : &tixo::chatroom::headlessScreen();
}

// Callers dereference the result directly, so the chat data must always be able to give a room.
RoomMainPtr VekoChatInterfaceState::room() const { return chatData_->roomInfo(); }
QString VekoChatInterfaceState::roomCode() const { return room()->roomCode; }

// --- start and end ---

void VekoChatInterfaceState::fillUserSnapshot() {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  // With nobody logged in, an empty User takes the place of the missing one, so the reads of its
  // fields below stay valid. The group has no such substitute and may be null.
  mCURRENT_USER = holder.userinfo ? holder.userinfo : std::make_shared<User>();
  mCURRENT_GROUP = holder.fnCurrentGroupInfo();
  mCURRENT_USERDESC = getUserNameFromInfomation(mCURRENT_USER);
  mCURRENT_USERNAME = mCURRENT_USER->userName;
  mCURRENT_GROUPRNAME = mCURRENT_GROUP ? mCURRENT_GROUP->groupName : QString();
}

void VekoChatInterfaceState::subscribe() {
  // Socket changes go through _onDataReceived(), box changes through refresh(), which may also
  // complete the first load. The connections are collected so that dispose() can cut them while
  // the object still exists.
  VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_INSTANCE();
  subscriptions_ << connect(&socket, &VEKO_SOCKETSERVICE_PROVIDER::changed, this,
                            [this] { _onDataReceived(); });
  subscriptions_ << connect(&BOX_INTERFACE_INSTANCE(), &BOX_INTERFACE_PROVIDER::changed, this,
                            [this] { refresh(); });
  tixo::platform::Connectivity& monitor = tixo::platform::connectivity();
  // The present state is stored before connecting, so a first notification that merely repeats it
  // is dropped by the comparison in the handler.
  lastKinds_ = monitor.checkConnectivity();
  subscriptions_ << connect(&monitor, &tixo::platform::Connectivity::changed, this,
                            [this](const QList<ConnectivityKind>& kinds) {
                              // Equal results in a row are one change.
                              if (kinds == lastKinds_) return;
                              lastKinds_ = kinds;
                              handleConnectivityChange(kinds);
                            });
  // In a process without a GUI application the cast gives null and no lifecycle changes are
  // delivered.
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    subscriptions_ << connect(gui, &QGuiApplication::applicationStateChanged, this,
                              [this](Qt::ApplicationState s) {
                                if (const auto mapped = lifecycleOf(s)) didChangeAppLifecycleState(*mapped);
                              });
  }
}

void VekoChatInterfaceState::initState() {
  // Runs once per object; a second call would double the subscriptions and reload the list.
  if (initStarted_) return;
  initStarted_ = true;
  // Set before anything else, because rebuild(), firstFrameStep() and the entering coroutine below
  // give up when the room is not mounted.
  mounted_ = true;
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  holder.chatInterfaceKey.attach(this);
  const RoomMainPtr info = room();
  tixoDebugCIF(QStringLiteral("채팅방 진입완료! roomCode:") + info->roomCode +
               QStringLiteral(" initialMessageCode:") +
               args_.initialMessageCode.value_or(QStringLiteral("null")));

  subscribe();
  // The snapshot must be taken before the group comparison and the box and reaction loads, which
  // all read mCURRENT_USER.
  fillUserSnapshot();

  // A room of another group makes that group current first.
  if (info->groupCode != mCURRENT_USER->groupCode) {
    const QList<GroupMainPtr> found = holder.getUserGroup(info->groupCode);
    if (!found.isEmpty()) holder.setCurrentGroupInfo(found.first());
    QPointer<VekoChatInterfaceState> self(this);
    // This starts even when no matching group was found; the user is then reloaded for whichever
    // group is current. The rest of the setup goes on meanwhile with the old snapshot, which the
    // callback replaces.
    tixo::detach(reloadLoginUser(self, holder.fnCurrentGroupInfo(), mCURRENT_USER,
                                 [self] {
                                   if (!self) return;
                                   // Who the user is in this group decides the
                                   // header's buttons and the bottom area.
                                   self->fillUserSnapshot();
                                   Q_EMIT self->changed();
                                 }),
                 QStringLiteral("chat room: the user of the room's group"));
  }

  // The init form reads the stored colour and asks for no rebuild.
  updateBgColor(true);
  tixo::detach(syncBoxes(QString(), mCURRENT_USER->userCode,
                         QStringLiteral("chat_interface.didChangeDependencies() roomCode:") + info->roomCode),
               QStringLiteral("chat room: box pool"));
  tixo::detach(loadReactions(mCURRENT_USER->userCode, info->roomCode),
               QStringLiteral("chat room: reactions"));
  // Fills the list from the message pool already in memory, without awaiting anything, so rows can
  // be there before the first update answers.
  chatMessagesInitSetup(kFirstLoadCount, true);
  // The notices and the pinned banner (the preferences come after the first frame).
  tixo::detach(updateChatRoomNotices(QStringLiteral("initState()")), QStringLiteral("chat room: notices"));

  // The entering presence first; the active heartbeat and the entering task
  // once it has been sent.
  QPointer<VekoChatInterfaceState> self(this);
  // The lambda captures nothing and takes the room as a parameter. Parameters are copied into the
  // coroutine frame, whereas captures live in the lambda object, which is gone once initState()
  // returns.
  auto entering = [](QPointer<VekoChatInterfaceState> room) -> QCoro::Task<> {
    if (!room) co_return;
    auto sending = room->sendKestilSignal(QStringLiteral("CIF.initState()"));
    co_await sending;
    // Checked again after the wait: if the room was left meanwhile, dispose() has already set the
    // idle heartbeat, and setting the active one now would undo that.
    if (!room || !room->mounted_) co_return;
    VEKO_SOCKETSERVICE_INSTANCE().setHeartbeatInterval(kActiveHeartbeatSeconds);
    room->sendEnteringTask();
  };
  tixo::detach(entering(self), QStringLiteral("chat room: entering"));

  // A zero delay lets initState() return to the event loop first.
  tixo::Timer::singleShot(tixo::Millis(0), this, [this] { firstFrameStep(); });
}

void VekoChatInterfaceState::firstFrameStep() {
  // Guards against a second run and against a room closed before the timer fired.
  if (firstFrameDone_ || !mounted_) return;
  firstFrameDone_ = true;
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  if (QObject* context = screen_->context()) NotificationsProvider::setContext(context);
  const RoomMainPtr info = room();
  tixo::detach(holder.getGroupMemberListBulk(info->groupCode), QStringLiteral("chat room: members"));
  bool isNumber = false;
  const qint64 code = info->roomCode.toLongLong(&isNumber);
  // Schedules are looked up by number, so a room code that does not parse as one loads none.
  if (isNumber) tixo::detach(loadRoomSchedules(code), QStringLiteral("chat room: schedules"));

  // Without a preference store the fields keep the values they had. With one, a setting that was
  // never saved falls back: notices enabled, banner not visible, no article, no draft.
  if (const tixo::PreferencesStore* store = prefs::currentPreferenceStore()) {
    const QString g = chatData_->groupCode;
    const QString r = info->roomCode;
    isNoticeEnabled_ = store->getBool(prefs::setPreferenceCode(kNoticeEnabled, g, r)).value_or(true);
    isNoticeVisible_ = store->getBool(prefs::setPreferenceCode(kNoticeVisible, g, r)).value_or(false);
    noticeArticleCode_ =
        store->getString(prefs::setPreferenceCode(kNoticeArticleCode, g, r)).value_or(QString());
    recentInput_ = store->getString(prefs::setPreferenceCode(kRecentInput, g, r)).value_or(QString());
  }
  // The text left unsent in this room comes back.
  if (!recentInput_.isEmpty()) setInputText(recentInput_);

  // From here on the next refresh() starts the completion instead of just rebuilding. It is set
  // after the preferences are read and before the first update starts, so a notification caused by
  // that update is not missed.
  isWaitingCompleteInit_ = true;
  // Completion normally starts with a box pool notification. If none has come by the end of this
  // delay, refresh() is called by hand; both flags are tested so that a completion already
  // finished or already scheduled is not started again.
  tixo::Timer::singleShot(kCompleteInitFallback, this, [this] {
    if (isWaitingCompleteInit_ && !completeInitScheduled_) {
      tixoDebugCIF(QStringLiteral("CIF: no box-pool notification; the first load completes on its own"));
      refresh();
    }
  });
  tixo::detach(update_recent_chatmessages(QStringLiteral("CIF.initState()")),
               QStringLiteral("chat room: first update"));
  tixo::detach(chectNetworkState(), QStringLiteral("chat room: network check"));
}

void VekoChatInterfaceState::dispose() {
  if (!mounted_) return;
  // Cleared first, so a rebuild already queued finds the room unmounted and emits nothing.
  mounted_ = false;
  for (const QMetaObject::Connection& c : std::as_const(subscriptions_)) QObject::disconnect(c);
  subscriptions_.clear();
  // Without this the socket would keep the active interval set on entering, after the room is
  // gone.
  VEKO_SOCKETSERVICE_INSTANCE().setHeartbeatInterval(kIdleHeartbeatSeconds);
  VEKO_INTERFACE_INSTANCE().chatInterfaceKey.detach(this);
}

void VekoChatInterfaceState::onClose_CIF_Event() {
  // Closing does not wait for the presence to be sent. The helper keeps no pointer to the room, so
  // the heartbeat still drops to idle if the room is destroyed first.
  tixo::detach(
      presenceThenHeartbeat(sendKestilSignal(QStringLiteral("CIF.exiting"), QStringLiteral("exiting")),
                            kIdleHeartbeatSeconds),
      QStringLiteral("chat room: exiting"));
  Q_EMIT closeRequested();
}

// --- refresh and the first load's completion ---

void VekoChatInterfaceState::refresh() {
  try {
    // Three cases: waiting with nothing scheduled starts the completion and returns, since that
    // work ends with its own rebuild; waiting with one scheduled falls through to a rebuild; not
    // waiting is a plain rebuild.
    if (isWaitingCompleteInit_) {
      // One completion at a time: a second notification within its delay
      // only rebuilds.
      if (!completeInitScheduled_) {
        COMPLETE_INITIALIZATION();
        return;
      }
    }
    if (!mounted_) return;
    if (QObject* context = screen_->context()) NotificationsProvider::setContext(context);
    rebuild();
  } catch (const std::exception& e) {
    tixoDebugCIF(QStringLiteral("CIF.refresh() ") + QString::fromUtf8(e.what()));
  }
}

void VekoChatInterfaceState::COMPLETE_INITIALIZATION() {
  ++completeInitCount_;
  tixoDebugCIF(QStringLiteral("CIF.COMPLETE_INITIALIZATION() #") + QString::number(completeInitCount_));
  // Set before the timer starts and cleared just before the work runs. Notifications that arrive
  // in between see it and only rebuild.
  completeInitScheduled_ = true;
  tixo::Timer::singleShot(kCompleteInitDelay, this, [this] {
    completeInitScheduled_ = false;
    completeInitializationWork();
  });
}

void VekoChatInterfaceState::completeInitializationWork() {
  QPointer<VekoChatInterfaceState> self(this);
  // Scrolling waits a moment after the load. The initial code is cleared only once the scroll has
  // finished, so for the whole of this function it still reads as set.
  const auto scrollToInitial = [self] {
    tixo::Timer::singleShot(kScrollSettleDelay, self.data(), [self] {
      auto scrolling = [](QPointer<VekoChatInterfaceState> room) -> QCoro::Task<> {
        if (!room || !room->args_.initialMessageCode) co_return;
        auto moving = room->onScrollToWidget(room->args_.initialMessageCode, 0.01, true, tixo::Millis(500));
        co_await moving;
        if (room) room->args_.initialMessageCode.reset();
      };
      tixo::detach(scrolling(self), QStringLiteral("chat room: initial message"));
    });
  };

  // The first load may have taken just the tail of a long room; here the remainder is added.
  // Blocked messages are counted in roomMessageCount_ but not held, so the two numbers can differ
  // with everything loaded, and the reload then adds no rows.
  if (roomMessageCount_ > kFullReloadAbove && roomMessageCount_ != _MESSAGEPOOL.size()) {
    // The huge count lifts the limit above any real room size, so the whole list is selected. With
    // reset false the held rows stay, and perMessageSetup() skips them by code.
    chatMessagesInitSetup(999'999'999, false);
    try {
      rebuild();
    } catch (const std::exception& e) {
      tixoDebugCIF(
          QStringLiteral(
              "ERROR: CIF.COMPLETE_INITIALIZATION() : An error occurred during the chatMessagesInitSetup() "
              "process. ") +
          QString::fromUtf8(e.what()));
    }
    if (args_.initialMessageCode) scrollToInitial();
  } else if (args_.initialMessageCode) {
    scrollToInitial();
  }
  // From now on refresh() only rebuilds.
  isWaitingCompleteInit_ = false;

  if (!_MESSAGEPOOL.isEmpty()) {
    // The pool has its newest entry first, so a temporary code here means a pending message heads
    // the list. The sort and the read mark below are skipped in that case.
    if (isTemporaryCode(_MESSAGEPOOL.first()->code)) {
      tixoDebugCIF(
          QStringLiteral(
              "CIF.COMPLETE_INITIALIZATION() : _MESSAGEPOOL.first.msgCode is Temporary Code msgCode: ") +
          _MESSAGEPOOL.first()->code);
    } else {
      // The stored messages in code order; the pending ones keep their places.
      ChatMessageList& list = chatData_->messages;
      // The places of the stored messages are noted, the messages sorted apart and written back
      // into the same places. Codes 5, pending, 3 give places 0 and 2, and the result is 3,
      // pending, 5.
      QList<qsizetype> places;
      ChatMessageList stored;
      for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i] && !isTemporaryCode(list[i]->code)) {
          places.append(i);
          stored.append(list[i]);
        }
      }
      std::stable_sort(stored.begin(), stored.end(), [](const ChatMessagePtr& a, const ChatMessagePtr& b) {
        return mcm::numericCode(a->code) < mcm::numericCode(b->code);
      });
      for (qsizetype k = 0; k < places.size(); ++k) list[places[k]] = stored[k];

      const RoomMainPtr info = room();
      // This list runs oldest first, the reverse of _MESSAGEPOOL, so its last entry is the newest.
      const QString last = list.isEmpty() || !list.last() ? QString() : list.last()->code;
      if (!list.isEmpty() && info->lastRead != last) {
        // The steps run in order: the read position is stored before the badges are counted. The
        // coroutine holds the room's shared pointer, so storing and counting finish even if the
        // chat is closed; the state is tested only before it is used.
        auto marking = [](QPointer<VekoChatInterfaceState> state, RoomMainPtr room,
                          QString code) -> QCoro::Task<> {
          auto storing = room->getAndSetChatLastRead(code);
          co_await storing;
          auto badge = VEKO_INTERFACE_INSTANCE().setAppBadgeCount(QStringLiteral("COMPLETE_INITIALIZATION"));
          co_await badge;
          auto counting = Badgeprovider::instance().updateBddgeCount(
              QStringLiteral("CIF.COMPLETE_INITIALIZATION()"),
              BadgeCountOptions{.force = true, .groupCode = room->groupCode, .roomCode = room->roomCode});
          co_await counting;
          if (!state) co_return;
          state->sendEmotionUpdateTask();
          state->rebuild();
        };
        tixo::detach(marking(self, info, last), QStringLiteral("chat room: read after load"));
      }
    }
  } else {
    // Nothing is held for this room, so there is no message to mark as read and just the entering
    // task goes out.
    sendEnteringTask();
  }
  rebuild();

  // A requested message takes precedence over the read marker. Its code is still set here because
  // the scroll to it runs later, so two scrolls do not compete.
  if (!args_.initialMessageCode && readMarkerMessage_) {
    tixo::Timer::singleShot(kReadMarkerDelay, this, [this] {
      if (!readMarkerMessage_) return;
      // The code is copied out because the marker is dropped right after the scroll is started.
      const QString code = readMarkerMessage_->code;
      tixo::detach(onScrollToWidget(code, 0.5, false), QStringLiteral("chat room: read marker"));
      readMarkerMessage_.reset();
    });
  }
  // A keyword made only of spaces trims to nothing and does not open the search.
  const QString keyword = args_.initialSearchKeyword.value_or(QString()).trimmed();
  if (!keyword.isEmpty()) {
    setSearchMode(true);
    setSearchText(keyword);
  }
}

// --- the first load ---

void VekoChatInterfaceState::chatMessagesInitSetup(qint64 count, bool reset) {
  tixoDebugCIF(QStringLiteral("CIF_MESSAGEPOOL_INITIALIZATION! #ORIGINAL"));
  const qint64 started = tixo::clock::monotonicMs();
  // Pairs with the reset signal at the end. Everything between changes the pool without row
  // signals, so no early return may be put between the two.
  Q_EMIT aboutToReset();
  if (reset) {
    // The pool, its code index and the attachment lists are cleared together; a code left in
    // heldCodes_ would keep its message from being added again.
    _MESSAGEPOOL.clear();
    heldCodes_.clear();
    for (QList<tixo::Json>* list :
         {&imageAttachments_, &documentAttachments_, &videoAttachments_, &soundAttachments_,
          &archiveAttachments_, &executableAttachments_, &undefinedAttachments_})
      list->clear();
  }

  const RoomMainPtr info = room();
  const QString code = info->roomCode;
  const tixo::DateTime joined = info->joiningDate;
  ChatMessageList& list = chatData_->messages;
  list.clear();
  // The room's own list is rebuilt from the shared pool on each call. A message stamped exactly at
  // the joining time is kept; earlier ones are not.
  for (const ChatMessagePtr& m : std::as_const(VEKO_INTERFACE_INSTANCE().messagePool)) {
    if (m && m->roomcode == code && !m->insertDate.isBefore(joined)) list.append(m);
  }
  chatData_->removeMessagesBeforeJoin();
  tixoDebugCIF(QStringLiteral("CIF_MESSAGEPOOL_INITIALIZATION! #ORIGINAL"));

  // Taken before the limit is applied: it counts the whole room, and the completion compares it
  // with what is held.
  roomMessageCount_ = int(list.size());
  // The count is added to what is already held. After a reset the pool is empty, so a count of 30
  // in a room of 100 gives mid(70), the last 30 messages.
  const qint64 limit = count + _MESSAGEPOOL.size();
  ChatMessageList selection;
  if (roomMessageCount_ > limit) {
    selection = list.mid(list.size() - limit);
    // Rows are placed by code whatever the order here; the order does decide how the attachment
    // records are appended.
    if (!reset) std::reverse(selection.begin(), selection.end());
  } else {
    selection = list;
  }
  if (!selection.isEmpty()) {
    // Counted once and passed along, so the count is not repeated for each message.
    const int unread = chatData_->getUnReadCount();
    for (const ChatMessagePtr& m : std::as_const(selection)) perMessageSetup(m, unread);
  }
  // The parameter named reset hides the signal of the same name, hence the explicit this.
  Q_EMIT this->reset();
  tixoDebugCIF(QStringLiteral("chatMessagesInitSetup() 실행  시간: ") +
               QString::number(tixo::clock::monotonicMs() - started) + QStringLiteral("ms"));
}

// Places one message in the pool and registers its code, key and attachments. It sends no signals,
// so it must run between aboutToReset() and reset(). Null, blocked and already held messages are
// ignored, which makes repeated loads harmless.
void VekoChatInterfaceState::perMessageSetup(const ChatMessagePtr& m, int unreadCount) {
  if (!m || m->isBlocked || heldCodes_.contains(m->code)) return;
  const RoomMainPtr info = room();
  // Remembers the last message read, but only with enough unread ones after it; the completion
  // scrolls there later.
  if (m->code == info->lastRead && unreadCount >= kReadMarkerUnread) readMarkerMessage_ = m;
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  const UserPtr sender = holder.PickUserFromPool(info->groupCode, m->usercode, true);
  // A sender missing from the user pool is fetched in the background, and the message is placed
  // without waiting for the answer.
  if (!holder.userPool.find(info->groupCode, m->usercode)) fetchMissingSender(m->usercode);
  setGlobalMsgKey(m);
  // Inside a reset: no row signals.
  int lo = 0;
  while (lo < _MESSAGEPOOL.size() && isTemporaryCode(_MESSAGEPOOL[lo]->code)) ++lo;
  const qint64 n = mcm::numericCode(m->code);
  // Codes descend after the pending messages, so the comparison is turned round. With 9, 7, 5
  // held, 8 goes between 9 and 7. A search in ascending order would break the newest-first rule on
  // which first() relies.
  const auto at = std::upper_bound(
      _MESSAGEPOOL.begin() + lo, _MESSAGEPOOL.end(), n,
      [](qint64 value, const ChatMessagePtr& held) { return value > mcm::numericCode(held->code); });
  _MESSAGEPOOL.insert(at, m);
  heldCodes_.insert(m->code);
  _msgAttachmentSetup(m, sender);
}

void VekoChatInterfaceState::fetchMissingSender(const QString& usercode) {
  // An empty code and "0" name no member to ask for. The code is noted before the request goes
  // out, so many messages from one unknown sender cause a single request.
  if (usercode.isEmpty() || usercode == QLatin1String("0") || requestedUserCodes_.contains(usercode)) return;
  requestedUserCodes_.append(usercode);
  auto asking = [](QPointer<VekoChatInterfaceState> room, QString group, QString code) -> QCoro::Task<> {
    auto fetching = VEKO_INTERFACE_INSTANCE().checkAndSetupUserPool(group, code);
    const QList<UserPtr> users = co_await fetching;
    if (!room) co_return;
    for (const UserPtr& u : users) {
      if (u && u->userCode != QLatin1String("0")) {
        // One rebuild redraws every row, so the loop stops at the first real user.
        room->rebuild();
        break;
      }
    }
  };
  tixo::detach(asking(QPointer<VekoChatInterfaceState>(this), room()->groupCode, usercode),
               QStringLiteral("chat room: sender"));
}

// Besides registering the key, this ends the message's processing state.
void VekoChatInterfaceState::setGlobalMsgKey(const ChatMessagePtr& message) {
  if (!message) return;
  heldKeys_.insert(QStringLiteral("msgCode:") + message->code);
  message->isProcessing = false;
}

// Returns the live list, so appending to the result changes the member itself. A kind that is not
// listed lands in the undefined list.
QList<tixo::Json>& VekoChatInterfaceState::mediaListOfKind(const QString& kind) {
  if (kind == mcm::kContentImage) return imageAttachments_;
  if (kind == mcm::kContentVideo) return videoAttachments_;
  if (kind == mcm::kContentDocument) return documentAttachments_;
  if (kind == mcm::kContentSound) return soundAttachments_;
  if (kind == mcm::kContentArchive) return archiveAttachments_;
  if (kind == mcm::kContentExecutable) return executableAttachments_;
  return undefinedAttachments_;
}

const QList<tixo::Json>& VekoChatInterfaceState::attachmentsOfKind(const QString& kind) const {
  // Reuses the lookup above; the result is handed out as const, so nothing is changed through it.
  return const_cast<VekoChatInterfaceState*>(this)->mediaListOfKind(kind);
}

void VekoChatInterfaceState::_msgAttachmentSetup(const ChatMessagePtr& message, UserPtr sender) {
  if (!message) return;
  if (!sender)
    sender = VEKO_INTERFACE_INSTANCE().PickUserFromPool(room()->groupCode, message->usercode, true);
  // A message gets at most one record per kind. The search by msgcode matters when messages are
  // set up again while the attachment lists were kept.
  const auto recordOf = [&](const QString& kind) {
    if (message->attachmentsOfKind(kind).empty()) return;
    QList<tixo::Json>& media = mediaListOfKind(kind);
    for (const tixo::Json& r : std::as_const(media)) {
      if (textOf(r, "msgcode") == message->code) return;
    }
    // The list's size before appending is the record's own position, so the first record has index
    // 0.
    media.append(_createAttachmentData(kind, *message, sender, int(media.size())));
  };
  recordOf(mcm::kContentImage);
  recordOf(mcm::kContentVideo);
  recordOf(mcm::kContentDocument);
}

tixo::Json VekoChatInterfaceState::_createAttachmentData(const QString& kind, const ChatMessage& message,
                                                         const UserPtr& sender, int index) const {
  tixo::Json r = tixo::Json::object();
  const ChatMessage::EntryList& list = message.attachmentsOfKind(kind);
  // Only the first entry is described: a message with three pictures gives one record, for the
  // first picture.
  const tixo::Json first = list.empty() ? tixo::Json::object() : list.front();
  const std::string name = js(getUserNameFromInfomation(sender));
  const bool image = kind == mcm::kContentImage;
  const bool document = kind == mcm::kContentDocument;
  // Other kinds give an empty object, with none of the fields below.
  if (!image && !document && kind != mcm::kContentVideo) return r;
  // One record shape: pictures carry no "infomation" but the cached copy,
  // documents no thumbnails.
  r["content_type"] = js(kind);
  r["msgcode"] = js(message.code);
  r["usercode"] = js(message.usercode);
  if (!image) r["infomation"] = nullable(first, "infomation");
  r["userinfomation"] = name;
  r["index"] = index;
  r["file"] = nullable(first, "file");
  if (image) {
    r["cachedfile"] = message.extras().cachedFilePath ? tixo::Json(js(*message.extras().cachedFilePath))
                                                      : tixo::Json(nullptr);
  }
  if (!document) {
    r["thumb_w128"] = nullable(first, "thumb_w128");
    r["thumb_w256"] = nullable(first, "thumb_w256");
  }
  r["time"] = js(message.utctime());
  return r;
}

// --- list changes ---

int VekoChatInterfaceState::indexOfCode(const QString& code) const {
  // The set answers for codes that are not held without walking the list. It therefore has to be
  // kept in step with _MESSAGEPOOL by every method that adds, removes or renames.
  if (!heldCodes_.contains(code)) return -1;
  for (int i = 0; i < _MESSAGEPOOL.size(); ++i) {
    if (_MESSAGEPOOL[i]->code == code) return i;
  }
  return -1;
}

void VekoChatInterfaceState::insertAt(int row, const ChatMessagePtr& message) {
  // A row out of range is moved to the nearest end: with five messages, 12 becomes 5 and appends,
  // and -1 becomes 0. The signals then carry the row really used.
  row = std::clamp(row, 0, int(_MESSAGEPOOL.size()));
  // Announced before the change and confirmed after it, in the way Qt item models expect; the pool
  // must not change outside such a pair. Neither null nor an already held code is checked here, so
  // callers must do so.
  Q_EMIT rowsAboutToBeInserted(row, row);
  _MESSAGEPOOL.insert(row, message);
  heldCodes_.insert(message->code);
  Q_EMIT rowsInserted(row, row);
}

// The block keeps its order, so it must already be newest first. Three messages take rows 0 to 2
// and the old row 0 becomes row 3.
void VekoChatInterfaceState::insertAtHead(const ChatMessageList& messages) {
  if (messages.isEmpty()) return;
  const int last = int(messages.size()) - 1;
  Q_EMIT rowsAboutToBeInserted(0, last);
  _MESSAGEPOOL = messages + _MESSAGEPOOL;
  for (const ChatMessagePtr& m : messages) heldCodes_.insert(m->code);
  Q_EMIT rowsInserted(0, last);
}

// Places one message with row signals, by the same order as perMessageSetup(). With pending, 9, 7,
// 5 held, code 8 skips the pending one and 9 and lands in row 2. An equal code goes after the one
// already there.
void VekoChatInterfaceState::insertOrdered(const ChatMessagePtr& message) {
  int lo = 0;
  while (lo < _MESSAGEPOOL.size() && isTemporaryCode(_MESSAGEPOOL[lo]->code)) ++lo;
  const qint64 n = mcm::numericCode(message->code);
  int at = lo;
  while (at < _MESSAGEPOOL.size() && mcm::numericCode(_MESSAGEPOOL[at]->code) >= n) ++at;
  insertAt(at, message);
}

void VekoChatInterfaceState::removeCode(const QString& code) {
  if (!heldCodes_.contains(code)) return;
  // Walking backwards keeps the rows still to be visited at their numbers after a removal. The
  // walk goes on after a match, so every row with this code goes before the index forgets it.
  for (int i = int(_MESSAGEPOOL.size()) - 1; i >= 0; --i) {
    if (_MESSAGEPOOL[i]->code != code) continue;
    Q_EMIT rowsAboutToBeRemoved(i, i);
    _MESSAGEPOOL.removeAt(i);
    Q_EMIT rowsRemoved(i, i);
  }
  heldCodes_.remove(code);
}

void VekoChatInterfaceState::removeHeldIf(const std::function<bool(const ChatMessagePtr&)>& pick) {
  bool removed = false;
  for (int i = int(_MESSAGEPOOL.size()) - 1; i >= 0; --i) {
    if (!pick(_MESSAGEPOOL[i])) continue;
    Q_EMIT rowsAboutToBeRemoved(i, i);
    _MESSAGEPOOL.removeAt(i);
    Q_EMIT rowsRemoved(i, i);
    removed = true;
  }
  // The index is rebuilt once at the end rather than for each row; until then it still contains
  // the removed codes.
  if (removed) rebuildIndex();
}

void VekoChatInterfaceState::renamed(const ChatMessagePtr& message, const QString& oldCode) {
  // The message must already carry its new code when this is called. Rebuilding from the pool
  // registers that code and drops the old one, which would otherwise make indexOfCode() search in
  // vain and block a later message.
  rebuildIndex();
  Q_UNUSED(oldCode);
  if (message) heldKeys_.insert(QStringLiteral("msgCode:") + message->code);
  messageChanged(message);
}

void VekoChatInterfaceState::rebuildIndex() {
  heldCodes_.clear();
  for (const ChatMessagePtr& m : std::as_const(_MESSAGEPOOL)) heldCodes_.insert(m->code);
}

void VekoChatInterfaceState::messageChanged(const ChatMessagePtr& message) {
  if (!message) return;
  for (int i = 0; i < _MESSAGEPOOL.size(); ++i) {
    // Compares objects, not codes: a different object with the same code signals nothing.
    if (_MESSAGEPOOL[i] == message) Q_EMIT rowChanged(i);
  }
}

void VekoChatInterfaceState::repairMessageOrder() {
  // With a pending message at the head there is no stored code to compare, so the order is left
  // alone.
  if (_MESSAGEPOOL.isEmpty() || !_MESSAGEPOOL.first() ||
      tixo::foundation::lib_veko_data_foundation::isTemporaryCode(_MESSAGEPOOL.first()->code))
    return;
  bool readOk = false;
  bool codeOk = false;
  const qint64 lastread = room()->lastRead.toLongLong(&readOk);
  const qint64 newest = _MESSAGEPOOL.first()->code.toLongLong(&codeOk);
  // An empty or non-numeric lastRead stops here too: the order can be judged only when both are
  // numbers.
  if (!readOk || !codeOk) {
    tixoDebugCIF(QStringLiteral("ERROR sorting _MESSAGEPOOL: ") +
                 (readOk ? QStringLiteral("FormatException: ") + _MESSAGEPOOL.first()->code
                         : QStringLiteral("FormatException: ") + room()->lastRead));
    return;
  }
  // With 40 at the head and 55 read, a newer message must be further down, so the list is sorted.
  // A head of 55 or more counts as in order.
  if (newest >= lastread) return;
  // The newest held is older than what the room has read: the list is out
  // of order. Highest code first; a code that does not read counts as 0.
  const auto codeOf = [](const ChatMessagePtr& m) {
    bool ok = false;
    const qint64 n = m ? m->code.toLongLong(&ok) : 0;
    return ok ? n : 0;
  };
  Q_EMIT aboutToReset();
  // Equal codes keep their relative order. The same messages stay held, so heldCodes_ needs no
  // update.
  std::stable_sort(_MESSAGEPOOL.begin(), _MESSAGEPOOL.end(),
                   [&](const ChatMessagePtr& a, const ChatMessagePtr& b) { return codeOf(a) > codeOf(b); });
  Q_EMIT reset();
}

void VekoChatInterfaceState::rebuild() {
  // Calls are merged: three in a row before the event loop runs give one changed().
  if (!mounted_ || rebuildPending_) return;
  rebuildPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the work, so a rebuild requested by a listener of changed() is queued
        // again instead of being lost.
        rebuildPending_ = false;
        // The room may have been disposed of between queuing and running.
        if (!mounted_) return;
        repairMessageOrder();
        Q_EMIT changed();
      },
      Qt::QueuedConnection);
}

// --- lifecycle and connectivity ---

void VekoChatInterfaceState::setInactive(bool inactive) { isInactive_ = inactive; }

void VekoChatInterfaceState::didChangeAppLifecycleState(AppLifecycleState state) {
  tixoDebugCIF(QStringLiteral("didChangeAppLifecycleState.CIF ") + appLifecycleStateName(state));
  switch (state) {
    case AppLifecycleState::resumed: {
      isInactive_ = false;
      const QList<ConnectivityKind> kinds = tixo::platform::connectivity().checkConnectivity();
      // Offline, the catching up is skipped; handleConnectivityChange() can do it when a network
      // returns.
      if (!kinds.isEmpty() && kinds.first() != ConnectivityKind::none)
        tixo::detach(afterResume(), QStringLiteral("chat room: resumed"));
      break;
    }
    case AppLifecycleState::inactive:
      setInactiveCif();
      break;
    case AppLifecycleState::hidden:
    case AppLifecycleState::paused:
    case AppLifecycleState::detached:
      isInactive_ = true;
      break;
  }
}

QCoro::Task<> VekoChatInterfaceState::afterResume() {
  QPointer<VekoChatInterfaceState> self(this);
  auto updating = updateRecentChatMessages(QStringLiteral("#3"));
  co_await updating;
  if (!self) co_return;
  const RoomMainPtr info = room();
  // Tested after the wait, because the user may have left again meanwhile; messages that arrived
  // unseen are then not marked as read. The head of the pool is the newest message.
  if (!_MESSAGEPOOL.isEmpty() && !isInactive_) {
    tixo::detach(info->getAndSetChatLastRead(_MESSAGEPOOL.first()->code),
                 QStringLiteral("chat room: read on resume"));
  }
  tixo::detach(Badgeprovider::instance().updateBddgeCount(
                   QStringLiteral("CIF_RESUME"),
                   BadgeCountOptions{.groupCode = info->groupCode, .roomCode = info->roomCode}),
               QStringLiteral("chat room: badge on resume"));
  sendEnteringTask();
  // Restores the active interval, whichever slower one was set while the room was in the
  // background.
  VEKO_SOCKETSERVICE_INSTANCE().setHeartbeatInterval(kActiveHeartbeatSeconds);
}

void VekoChatInterfaceState::handleConnectivityChange(const QList<ConnectivityKind>& kinds) {
  QStringList names;
  for (ConnectivityKind k : kinds) names << tixo::platform::connectivityKindName(k);
  tixoDebugCIF(QStringLiteral("CIF.updateConnectionStatus() ") + names.join(QStringLiteral(", ")));
  // The branches below read kinds.first(), which needs at least one entry.
  if (kinds.isEmpty()) return;
  // Which networks call for a reload differs on the desktop. A change that neither reloads nor
  // reports none leaves the heartbeat as it is.
  if (tixo::chatroom::reloadsOnConnectivity(kinds, tixo::platform::isDesktop())) {
    VEKO_SOCKETSERVICE_INSTANCE().setHeartbeatInterval(kActiveHeartbeatSeconds);
    isInactive_ = false;
    const QString kind = tixo::platform::connectivityKindName(kinds.first());
    tixo::detach(syncBoxes(QString(), mCURRENT_USER ? mCURRENT_USER->userCode : QString(),
                           QStringLiteral("chat_interface.handleConnectivityChange() ") + kind),
                 QStringLiteral("chat room: box pool on network"));
    tixo::detach(afterConnectivityBack(kind), QStringLiteral("chat room: network back"));
  } else if (kinds.first() == ConnectivityKind::none) {
    VEKO_SOCKETSERVICE_INSTANCE().setHeartbeatInterval(kIdleHeartbeatSeconds);
  }
}

// The kind is taken by value because it is still needed after the first wait, when the caller's
// string is gone.
QCoro::Task<> VekoChatInterfaceState::afterConnectivityBack(QString kind) {
  QPointer<VekoChatInterfaceState> self(this);
  auto updating = updateRecentChatMessages(QStringLiteral("#4"));
  const bool changedLists = co_await updating;
  if (!self) co_return;
  const RoomMainPtr info = room();
  if (!_MESSAGEPOOL.isEmpty() && !isInactive_) {
    tixo::detach(info->getAndSetChatLastRead(_MESSAGEPOOL.first()->code),
                 QStringLiteral("chat room: read on network"));
  }
  tixo::detach(Badgeprovider::instance().updateBddgeCount(
                   QStringLiteral("CIF_RESUME"),
                   BadgeCountOptions{.groupCode = info->groupCode, .roomCode = info->roomCode}),
               QStringLiteral("chat room: badge on network"));
  sendEnteringTask();
  // The presence is sent separately only when the update reported no change.
  if (!changedLists) {
    auto sending = sendKestilSignal(QStringLiteral("CIF_") + kind);
    co_await sending;
  }
}

QCoro::Task<> VekoChatInterfaceState::chectNetworkState() {
  // One alert at a time: the flag stays set until the screen runs the callback given below.
  if (!mounted_ || networkDialogShown_) co_return;
  const QList<ConnectivityKind> kinds = tixo::platform::connectivity().checkConnectivity();
  // A service that does not answer leaves the room on its cache just as a
  // missing network does: the user is told the same way.
  if (!tixo::chatroom::isOffline(kinds) && !tixo::api::serviceUnreachable()) co_return;
  // Set before the alert is shown, so a screen that calls back at once still leaves the flag
  // cleared.
  networkDialogShown_ = true;
  QPointer<VekoChatInterfaceState> self(this);
  screen_->showNetworkAlert([self] {
    if (self) self->networkDialogShown_ = false;
  });
}

void VekoChatInterfaceState::onVisibleItems(const QList<ItemPosition>& items) {
  if (!mounted_) return;
  // One visible item among the first ten rows, with its trailing edge at 1 or less, counts as
  // being at the newest messages. Rows 4 and 5 with edges 1.2 and 0.9 qualify through row 5. An
  // empty list counts as away.
  bool awayFromNewest = true;
  for (const ItemPosition& p : items) {
    if (p.index < 10 && p.trailingEdge <= 1) {
      awayFromNewest = false;
      break;
    }
  }
  // Rebuilds happen only when the state flips, since this is called with positions that may change
  // often while scrolling.
  if (awayFromNewest && isScrolledToBottom_) {
    isScrolledToBottom_ = false;
    rebuild();
  } else if (!awayFromNewest && !isScrolledToBottom_) {
    isScrolledToBottom_ = true;
    rebuild();
  }
}

// --- colour ---

void VekoChatInterfaceState::updateBgColor(bool init) {
  // On opening, the index comes from the stored preference and no rebuild is asked for. Otherwise
  // the index already set is applied and the room redrawn.
  if (init || !mounted_) {
    const RoomMainPtr info = room();
    backgroundColorIndex_ = prefs::getVekoPreferInt(info->groupCode, info->roomCode);
    // An index without a palette colour leaves the previous colour and mix ratio in place.
    if (const auto colour = tixo::chatroom::paletteColor(backgroundColorIndex_)) {
      backgroundColor_ = *colour;
      backgroundMixRatio_ = 0.5;
    }
    return;
  }
  if (const auto colour = tixo::chatroom::paletteColor(backgroundColorIndex_)) {
    backgroundColor_ = *colour;
    backgroundMixRatio_ = 0.5;
  }
  rebuild();
}

// Only stores the index; the background colour itself follows with the next updateBgColor(false)
// on a mounted room.
void VekoChatInterfaceState::setBackgroundColorIndex(int index) { backgroundColorIndex_ = index; }

QColor VekoChatInterfaceState::panelColor() const {
  // Computed on each call from the three stored values, so it needs no update of its own when they
  // change.
  return tixo::chatroom::panelColor(backgroundColor_, backgroundColorIndex_, backgroundMixRatio_);
}
