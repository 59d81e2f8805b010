// The call and push handlers of the phone platforms.

#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "platform/push.h"
#include "shell/tixo_for_mobile.h"
#include "socket/veko_socketservice_provider.h"
#include "widgets/notifications_provider.h"

#include <stdexcept>
#include <string>

namespace tixo::shell {

namespace {

// Both the incoming and the missed calls go to this notification channel.
constexpr char kCallChannel[] = "tixo_voip_channel";
constexpr char kRingTone[] = "veko_sound_bell_hoper_version_2";
// The platforms that take a sound file want its extension.
constexpr char kRingToneFile[] = "veko_sound_bell_hoper_version_2.caf";
// The UI library this program is built on, named to the call service in the
// headers.
constexpr char kToolkitName[] = "Qt";

// A case-sensitive substring test: a value such as "teeth_1" counts, "Teeth" does not.
bool containsTeeth(const tixo::Json& object, const char* key) {
  return valueText(object, key).contains(QLatin1String("teeth"));
}

std::string text(const tixo::Json& data, const char* key) { return valueText(data, key).toStdString(); }

// The call that rings is the one whose call-control words count from now
// on, so that its caller's cancel ends the ringing entry; a call under way
// stays the current one (a second caller's words do not reach it).
void makeRingingCallCurrent(const tixo::Json& data) {
  // The session id, id and sender code are read from the same data that setupCallKitParams uses,
  // so the call noted here and the request shown carry the same "id".
  VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_INSTANCE();
  SocketCallNotices::CurrentCall call{valueText(data, "sessionId"), valueText(data, "id"),
                                      valueText(data, "senderCode")};
  if (socket.isCalling) {
    // Its caller's cancel still ends its ringing.
    socket.noteRingingCall(std::move(call));
    return;
  }
  socket.setCurrentCall(std::move(call));
}

}  // namespace

// The first key that is present decides alone, even when its text lacks the word. With calltype
// "video" and msgType "teeth" the result is false, because msgType is not looked at any more.
bool isVoiceCall(const tixo::Json& signal) {
  if (signal.is_object() && signal.contains("calltype")) return containsTeeth(signal, "calltype");
  if (signal.is_object() && signal.contains("msgType")) return containsTeeth(signal, "msgType");
  const tixo::Json* data = signal.is_object() && signal.contains("data") ? &signal["data"] : nullptr;
  if (data && data->is_object() && data->contains("msgType")) return containsTeeth(*data, "msgType");
  return true;
}

tixo::Json setupCallKitParams(const tixo::Json& signal) {
  // A "data" that is present but null is refused like a missing one. The object test comes first,
  // so the member lookups run only on an object.
  if (!signal.is_object() || !signal.contains("data") || signal["data"].is_null()) {
    throw CallSignalError("signal['data'] is null");
  }
  // A reference into the caller's signal, not a copy: the signal has to stay alive and unchanged
  // until the request is built.
  const tixo::Json& data = signal["data"];
  const bool voice = isVoiceCall(signal);

  // The call's own details travel with the request as text under the names they have in the
  // signal. The sender's code appears twice, as senderCode and as userId, so a change to one has
  // to consider the other.
  tixo::Json extra = tixo::Json::object();
  for (const char* key : {"id", "nameCaller", "handle", "sessionId", "groupCode", "roomCode", "msgType",
                          "msgCode", "senderCode", "username", "userimage", "datetime"}) {
    extra[key] = text(data, key);
  }
  extra["userId"] = text(data, "senderCode");
  extra["click_action"] = tixo::platform::kOpenAppClickAction;
  extra["pageRoute"] = text(data, "pageRoute");
  extra["uuid"] = text(data, "uuid");

  tixo::Json request = tixo::Json::object();
  request["id"] = text(data, "id");
  request["nameCaller"] = text(data, "username");
  request["appName"] = getLocalizedLabel(QStringLiteral("veko")).toStdString();
  request["avatar"] = text(data, "userimage");
  // The sheet's texts in the user's language (the push names the kind as
  // "음성 통화" or "영상 통화").
  const QString kind = getLocalizedLabel(QString::fromStdString(text(data, "handle")));
  // The sentence is looked up with %1 still in it and the kind is put in afterwards, so one label
  // entry serves both voice and video calls. The kind is translated on its own before that.
  request["handle"] = getLocalizedLabel(QStringLiteral("%1 요청이 왔습니다.")).arg(kind).toStdString();
  // The kind of call is written in several places that have to agree: a voice call gives type 0,
  // supportsVideo false and the mode "voiceChat"; a video call gives 1, true and "videoChat".
  request["type"] = voice ? 0 : 1;
  // count() gives the number in the constant's own time unit, so changing that unit changes the
  // value sent.
  request["duration"] = qint64(platform::kIncomingCallRing.count());
  request["textAccept"] = getLocalizedLabel(QStringLiteral("통화")).toStdString();
  request["textDecline"] = getLocalizedLabel(QStringLiteral("거절")).toStdString();
  request["missedCallNotification"] = {
      {"showNotification", true},
      {"subtitle", getLocalizedLabel(QStringLiteral("부재중")).toStdString()},
      {"callbackText", getLocalizedLabel(QStringLiteral("회신")).toStdString()},
      {"isShowCallback", false}};
  // extra is moved from here on; further entries have to be added above this line.
  request["extra"] = std::move(extra);
  request["headers"] = {{"apiKey", text(data, "id")}, {"platform", kToolkitName}};
  // This block takes the ring tone by its bare name, the ios block below by its file name with the
  // extension. Both channel entries use the same channel, so incoming and missed calls share its
  // settings.
  request["android"] = {{"isCustomNotification", false},
                        {"isShowLogo", false},
                        {"isShowCallID", false},
                        {"ringtonePath", kRingTone},
                        {"backgroundColor", "#000000"},
                        {"backgroundUrl", nullptr},
                        {"actionColor", "#4CAF50"},
                        {"incomingCallNotificationChannelName", kCallChannel},
                        {"missedCallNotificationChannelName", kCallChannel}};
  request["ios"] = {{"iconName", "CallKitLogo"},
                    {"handleType", "generic"},
                    {"supportsVideo", !voice},
                    {"maximumCallGroups", 2},
                    {"maximumCallsPerCallGroup", 1},
                    {"audioSessionMode", voice ? "voiceChat" : "videoChat"},
                    {"audioSessionActive", true},
                    {"audioSessionPreferredSampleRate", 44100.0},
                    {"audioSessionPreferredIOBufferDuration", 0.005},
                    {"configureAudioSession", true},
                    {"supportsDTMF", false},
                    {"supportsHolding", false},
                    {"supportsGrouping", false},
                    {"supportsUngrouping", false},
                    {"ringtonePath", kRingToneFile}};
  return request;
}

QCoro::Task<> requestNotificationPermission() { co_return; }

// The signal is taken by value so that it lives in the coroutine's frame across the awaits; the
// data pointer taken below points into that copy.
QCoro::Task<> showCallkitIncoming(tixo::Json signal, std::optional<tixo::Json> /*userInfo*/,
                                  QString description) {
  auto asking = requestNotificationPermission();
  co_await asking;
  // The pointer may be null here, which the log line allows for. setupCallKitParams then throws
  // for a missing or null "data", so the dereference after it is reached only when there is data.
  const tixo::Json* data = signal.is_object() && signal.contains("data") ? &signal["data"] : nullptr;
  tixoDebugPrint(QStringLiteral(". description:") + description + QStringLiteral(" :: signal senderCode ") +
                 (data ? valueText(*data, "senderCode") : QStringLiteral("null")));
  tixo::Json request = setupCallKitParams(signal);
  // The call is noted before the ringing screen is awaited, so a cancel that comes in during the
  // wait already finds it. It also comes after the request is built, so a signal that is refused
  // leaves the current call as it was.
  makeRingingCallCurrent(*data);
  auto showing = platform::incomingCalls().showCallkitIncoming(std::move(request));
  co_await showing;
}

QCoro::Task<> showMissedCall(tixo::Json signal, std::optional<tixo::Json> /*userInfo*/,
                             QString /*description*/) {
  auto asking = requestNotificationPermission();
  co_await asking;
  // Unlike an incoming call, a missed one does not touch the socket service's current or ringing
  // call: nothing is left to cancel.
  tixo::Json request = setupCallKitParams(signal);
  auto showing = platform::incomingCalls().showMissedCallNotification(std::move(request));
  co_await showing;
}

QCoro::Task<> firebaseMessagingBackgroundHandler(tixo::Json message) {
  auto starting = platform::pushMessaging().initializeInBackground();
  co_await starting;
  // A message without "data" goes on with an empty object instead of failing, so the rest of the
  // handler can read its keys and log it.
  const tixo::Json data =
      message.is_object() && message.contains("data") ? message["data"] : tixo::Json::object();
  tixoDebugPrint(QStringLiteral("🔔 Silent Push 수신 (백그라운드): ") + tixo::debug::text(data));
  const bool hasNotification =
      message.is_object() && message.contains("notification") && !message["notification"].is_null();
  // The badge needs both a notification part and the type "instant". A message of type "instant"
  // whose notification is null is only logged.
  if (hasNotification && valueText(data, "msgType") == QLatin1String("instant")) {
    // The message is passed on without a move because the last log line below still reads its
    // notification.
    auto badging = mobileShellHooks().setBadgeFromRemoteNotification
                       ? mobileShellHooks().setBadgeFromRemoteNotification(message)
                       : widgets::NotificationsService::setBadgeFromRemoteNotification(message);
    co_await badging;
  }
  tixoDebugPrint(QStringLiteral("push data: ") + tixo::debug::text(data));
  tixoDebugPrint(QStringLiteral("push notification: ") +
                 (hasNotification ? tixo::debug::text(message["notification"]) : QStringLiteral("null")));
}

QCoro::Task<> backgroundHandler(std::optional<QString> payload) {
  // An absent payload ends the handler quietly, while an empty text is still a payload and goes on
  // to the parser.
  if (!payload) co_return;
  const QByteArray utf8 = payload->toUtf8();
  tixo::JsonDocument doc = tixo::JsonDocument::parse(utf8);
  // Valid JSON is not enough: a payload of "[1]" parses, but its root is not a map, so it throws
  // as well.
  if (!doc.ok() || !doc.root().isMap()) {
    throw std::runtime_error("the notification payload is not a JSON object: " + doc.error().toStdString());
  }
  const bool isInstant = doc.root().text("msgType") == QLatin1String("instant");
  Q_UNUSED(isInstant);  // tapped in the background: nothing opens from here
}

}  // namespace tixo::shell
