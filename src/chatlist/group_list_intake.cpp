#include "chatlist/group_list_intake.h"

#include "foundation/debug_channels.h"
#include "state/veko_interface_provider.h"

namespace group_list_intake {

namespace {
Hooks& table() {
  static Hooks h;
  return h;
}

QString textOf(const tixo::Json& v) {
  if (v.is_null()) return QStringLiteral("null");
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  return QString::fromStdString(v.dump());
}

tixo::Json valueOr(const tixo::Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() ? *it : tixo::Json();
}
}  // namespace

Hooks& hooks() { return table(); }
void resetHooks() { table() = Hooks{}; }

QStringList callPayloadKeys() {
  return {QStringLiteral("msgType"),    QStringLiteral("nameCaller"), QStringLiteral("handle"),
          QStringLiteral("roomCode"),   QStringLiteral("sessionId"),  QStringLiteral("click_action"),
          QStringLiteral("senderCode"), QStringLiteral("uuid"),       QStringLiteral("pageRoute"),
          QStringLiteral("datetime"),   QStringLiteral("userimage"),  QStringLiteral("id"),
          QStringLiteral("msgCode"),    QStringLiteral("groupCode"),  QStringLiteral("username")};
}

QCoro::Task<> GroupListIntake::handleIncomingSharedMedia(QList<SharedItem> items, bool initial) {
  QStringList paths;
  for (const SharedItem& i : items) paths << i.path;
  const QString key = paths.join(u',');
  const qint64 now = tixo::clock::nowMs();
  if (lastSharedKey_ == key && lastSharedTimeMs_ &&
      (now - *lastSharedTimeMs_) / 1000 < kRepeatWindow.count() / 1000)
    co_return;
  lastSharedKey_ = key;
  lastSharedTimeMs_ = now;
  if (sharing_) co_return;
  sharing_ = true;
  try {
    sharedFiles_.clear();
    for (const SharedItem& i : items)
      if (i.path != i.message) sharedFiles_ << i;
    QList<tixo::Json> maps;
    for (const SharedItem& i : sharedFiles_)
      maps << tixo::Json{{"path", i.path.toStdString()},
                         {"thumbnail", i.thumbnail.toStdString()},
                         {"duration", i.duration},
                         {"type", i.type.toStdString()},
                         {"mimeType", i.mimeType.toStdString()},
                         {"message", i.message.toStdString()}};
    if (!maps.isEmpty() && hooks().shareToFriend) co_await hooks().shareToFriend(maps);
    if (initial && hooks().consumeInitial) hooks().consumeInitial();
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("공유 처리 중 오류: %1").arg(QString::fromUtf8(e.what())));
  }
  sharing_ = false;
}

QCoro::Task<> GroupListIntake::handleCallEvent(CallEventKind kind, std::optional<tixo::Json> body) {
  tixoDebugPrint(QStringLiteral("call event %1 %2")
                     .arg(int(kind))
                     .arg(body ? QString::fromStdString(body->dump()) : QStringLiteral("null")));
  if (!body) co_return;
  const tixo::Json extra = body->is_object() ? valueOr(*body, "extra") : tixo::Json();
  if (kind == CallEventKind::accept) {
    if (!extra.is_object() || !extra.contains("msgType")) co_return;
    const tixo::Json navi{{"type", "voip"}, {"data", extra}};
    if (hooks().setNaviCode) co_await hooks().setNaviCode(QString::fromStdString(navi.dump()));
    tixo::Json payload = tixo::Json::object();
    for (const QString& k : callPayloadKeys())
      payload[k.toStdString()] = textOf(valueOr(extra, k.toUtf8().constData())).toStdString();
    if (hooks().catchTheCall) hooks().catchTheCall(payload);
    co_return;
  }
  if (kind == CallEventKind::decline || kind == CallEventKind::timeout) {
    auto& holder = VEKO_INTERFACE_INSTANCE();
    const UserPtr user = holder.userinfo;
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
    if (hooks().sendSignal) {
      const bool sent = co_await hooks().sendSignal(std::move(msg));
      Q_UNUSED(sent);
    }
  }
}

}  // namespace group_list_intake
