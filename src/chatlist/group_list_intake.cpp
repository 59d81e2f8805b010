/*
 * Turns two kinds of platform input on a phone, batches of shared items and incoming-call events,
 * into a share picker, an opened call or a socket message. start() and listenerEvent() subscribe
 * through the hooks, and their callbacks reach the object through a QPointer, so an event that
 * comes after its end is dropped. Shared batches go through runShared(), which remembers the last
 * batch and a busy flag to turn away repeats and overlaps. Call events are handled from their body
 * alone and leave no state.
 */
#include "chatlist/group_list_intake.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"
#include "widgets/chat_share.h"

#include <exception>

namespace tixo::chatlist::group_list_intake {

namespace {
Hooks& table() {
  static Hooks h;
  return h;
}

QString textOf(const tixo::Json& v) { return tixo::valueText(v); }

tixo::Json valueOr(const tixo::Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() ? *it : tixo::Json();
}

QCoro::Task<> callShareToFriend(QWidget* context, QList<tixo::Json> maps) {
  if (table().shareToFriend) {
    auto sharing = table().shareToFriend(context, std::move(maps));
    co_await sharing;
    co_return;
  }
  auto sharing =
      socket::api_chatDrive::shareTofriend(context, VEKO_INTERFACE_INSTANCE().userinfo, std::move(maps));
  const std::optional<bool> answer = co_await sharing;
  Q_UNUSED(answer);
}

QCoro::Task<> callSetNaviCode(QString text) {
  // The conditional operator evaluates one branch, so the text is moved from once although
  // std::move stands in both. The next two helpers rely on the same.
  auto storing = table().setNaviCode ? table().setNaviCode(std::move(text))
                                     : VekoDatabaseHelper::instance().setNaviCode(std::move(text));
  co_await storing;
}

QCoro::Task<> callCatchTheCall(tixo::Json payload) {
  auto opening = table().catchTheCall ? table().catchTheCall(std::move(payload))
                                      : VEKO_SOCKETSERVICE_INSTANCE().catchTheCall(std::move(payload));
  co_await opening;
}

QCoro::Task<bool> callSendSignal(tixo::Json message) {
  auto sending = table().sendSignal ? table().sendSignal(std::move(message))
                                    : VEKO_SOCKETSERVICE_INSTANCE().sendSignal(std::move(message));
  const bool sent = co_await sending;
  co_return sent;
}

QString callKindName(CallEventKind kind) {
  switch (kind) {
    case CallEventKind::accept:
      return QStringLiteral("accept");
    case CallEventKind::decline:
      return QStringLiteral("decline");
    case CallEventKind::timeout:
      return QStringLiteral("timeout");
    case CallEventKind::other:
      break;
  }
  return QStringLiteral("other");
}
}  // namespace

Hooks& hooks() { return table(); }
void resetHooks() { table() = Hooks{}; }

// handleCallEvent() copies exactly these keys into the payload of an accepted call; a field of the
// event that is not named here does not reach catchTheCall.
QStringList callPayloadKeys() {
  return {QStringLiteral("msgType"),    QStringLiteral("nameCaller"), QStringLiteral("handle"),
          QStringLiteral("roomCode"),   QStringLiteral("sessionId"),  QStringLiteral("click_action"),
          QStringLiteral("senderCode"), QStringLiteral("uuid"),       QStringLiteral("pageRoute"),
          QStringLiteral("datetime"),   QStringLiteral("userimage"),  QStringLiteral("id"),
          QStringLiteral("msgCode"),    QStringLiteral("groupCode"),  QStringLiteral("username")};
}

GroupListIntake::GroupListIntake(QWidget* context, QObject* parent) : QObject(parent), context_(context) {}

GroupListIntake::~GroupListIntake() { stop(); }

QCoro::Task<> GroupListIntake::start() {
  // The object may be deleted while the launch batch is awaited, so what follows the wait goes
  // through this pointer. The stream is subscribed first, so a share that comes in during the wait
  // is heard as well.
  QPointer<GroupListIntake> self(this);
  if (!sharedMediaSubscription_ && hooks().subscribeSharedMedia) {
    sharedMediaSubscription_ = hooks().subscribeSharedMedia(
        [self](QList<SharedItem> items) {
          if (self)
            tixo::detach(self->handleIncomingSharedMedia(std::move(items)), QStringLiteral("shared media"));
        },
        [](QString error) { tixoDebugPrint(QStringLiteral("getIntentDataStream error: ") + error); });
  }
  if (!hooks().initialSharedMedia) co_return;
  QList<SharedItem> launch;
  try {
    auto asking = hooks().initialSharedMedia();
    launch = co_await asking;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("getInitialMedia error: ") + QString::fromUtf8(e.what()));
    co_return;
  }
  if (!self || launch.isEmpty()) co_return;
  auto handling = self->handleIncomingSharedMedia(std::move(launch), true);
  co_await handling;
}

void GroupListIntake::listenerEvent() {
  tixoDebugPrint(QStringLiteral("listenerEvent()"));
  if (callEventSubscription_ || !hooks().subscribeCallEvents) return;
  QPointer<GroupListIntake> self(this);
  // If the hook throws, the assignment does not happen: the member stays empty, listensForCalls()
  // stays false and a later call may try again.
  try {
    callEventSubscription_ =
        hooks().subscribeCallEvents([self](CallEventKind kind, std::optional<tixo::Json> body) {
          if (self) tixo::detach(self->handleCallEvent(kind, std::move(body)), QStringLiteral("call event"));
        });
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("listenerEvent() #2 ") + QString::fromUtf8(e.what()));
  }
}

void GroupListIntake::stop() {
  // Both cancellers are cleared after their call, so the further stop() from the destructor does
  // nothing, and start() or listenerEvent() can subscribe anew.
  if (callEventSubscription_) {
    callEventSubscription_();
    callEventSubscription_ = nullptr;
  }
  if (sharedMediaSubscription_) {
    sharedMediaSubscription_();
    sharedMediaSubscription_ = nullptr;
  }
}

QCoro::Task<> GroupListIntake::handleIncomingSharedMedia(QList<SharedItem> items, bool initial) {
  return runShared(QPointer<GroupListIntake>(this), std::move(items), initial);
}

QCoro::Task<> GroupListIntake::runShared(QPointer<GroupListIntake> self, QList<SharedItem> items,
                                         bool initial) {
  if (!self) co_return;
  QStringList paths;
  for (const SharedItem& i : items) paths << i.path;
  const QString key = paths.join(u',');
  // Worked times: a batch taken at 10000 ms comes again at 11999 ms, 1999 / 1000 is 1, below 2,
  // and it is dropped; at 12000 ms the quotient is 2 and it is taken. A dropped repeat leaves the
  // stored time alone, so it does not lengthen the window.
  const qint64 now = tixo::clock::nowMs();
  // Whole seconds, as the platform's repeated deliveries are told apart.
  if (self->lastSharedKey_ == key && self->lastSharedTimeMs_ &&
      (now - *self->lastSharedTimeMs_) / 1000 < kRepeatWindow.count() / 1000)
    co_return;
  // Noted before the busy check, so a batch turned away because another is being handed on also
  // counts as the last one, and its repeat within the window is dropped too.
  self->lastSharedKey_ = key;
  self->lastSharedTimeMs_ = now;
  if (self->sharing_) co_return;
  self->sharing_ = true;
  try {
    // An item with path "hello" and message "hello" is left out, while path "/a.jpg" with an empty
    // message stays. The list is filled before the signal, so a slot reads the new batch, even an
    // empty one.
    self->sharedFiles_.clear();
    for (const SharedItem& i : items)
      if (i.path != i.message) self->sharedFiles_ << i;
    QList<tixo::Json> maps;
    for (const SharedItem& i : self->sharedFiles_)
      maps << tixo::Json{{"path", i.path.toStdString()},
                         {"thumbnail", i.thumbnail.toStdString()},
                         {"duration", i.duration},
                         {"type", i.type.toStdString()},
                         {"mimeType", i.mimeType.toStdString()},
                         {"message", i.message.toStdString()}};
    Q_EMIT self->sharedFilesChanged();
    if (!maps.isEmpty()) {
      auto sharing = callShareToFriend(self->context_.data(), std::move(maps));
      co_await sharing;
    }
    // Reached also when nothing was left for the picker. No member is touched here, since the
    // object may have gone during the wait. A throw above skips this step.
    if (initial && hooks().consumeInitial) hooks().consumeInitial();
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("공유 처리 중 오류: %1").arg(QString::fromUtf8(e.what())));
  }
  // A failed batch ends here too, so it does not block the next ones.
  if (self) self->sharing_ = false;
}

// No member is used in this coroutine, so unlike start() it needs no QPointer across its waits.
QCoro::Task<> GroupListIntake::handleCallEvent(CallEventKind kind, std::optional<tixo::Json> body) {
  tixoDebugPrint(QStringLiteral("call event %1 %2")
                     .arg(callKindName(kind),
                          body ? QString::fromStdString(tixo::jsonText(*body)) : QStringLiteral("null")));
  if (!body) co_return;
  const tixo::Json extra = body->is_object() ? valueOr(*body, "extra") : tixo::Json();
  if (kind == CallEventKind::accept) {
    if (!extra.is_object() || !extra.contains("msgType")) co_return;
    const tixo::Json navi{{"type", "voip"}, {"data", extra}};
    auto storing = callSetNaviCode(QString::fromStdString(tixo::jsonText(navi)));
    co_await storing;
    // All listed keys are set, with their values turned to text; a key the event lacks goes
    // through textOf() as null rather than being left out. Storing came first, so a throw there
    // ends the event before the call opens.
    tixo::Json payload = tixo::Json::object();
    for (const QString& k : callPayloadKeys())
      payload[k.toStdString()] = textOf(valueOr(extra, k.toUtf8().constData())).toStdString();
    auto opening = callCatchTheCall(std::move(payload));
    co_await opening;
    co_return;
  }
  if (kind == CallEventKind::decline || kind == CallEventKind::timeout) {
    auto& holder = VEKO_INTERFACE_INSTANCE();
    const UserPtr user = holder.userinfo;
    // A body without a usable "extra" still sends the reject, with calltype, sessionId, reciver
    // and calluuid null. An accept in the same state does nothing.
    const tixo::Json safeExtra = extra.is_object() ? extra : tixo::Json::object();
    tixo::Json msg = tixo::Json::object();
    msg["connectionCode"] = "mtfc";
    msg["buildnumber"] = holder.buildnumber;
    msg["appinfo"] = holder.appinfo.toStdString();
    msg["calltype"] = valueOr(safeExtra, "msgType");
    msg["callsignal"] = "reject";
    msg["sessionId"] = valueOr(safeExtra, "sessionId");
    msg["reciver"] = valueOr(safeExtra, "senderCode");
    msg["calluuid"] = valueOr(safeExtra, "id");
    msg["username"] = user ? user->userName.toStdString() : std::string();
    msg["userimage"] = user ? user->userImage.toStdString() : std::string();
    msg["usercode"] = user ? user->userCode.toStdString() : std::string("0");
    msg["groupcode"] = user ? user->groupCode.toStdString() : std::string("0");
    auto sending = callSendSignal(std::move(msg));
    const bool sent = co_await sending;
    Q_UNUSED(sent);
  }
}

}  // namespace tixo::chatlist::group_list_intake
