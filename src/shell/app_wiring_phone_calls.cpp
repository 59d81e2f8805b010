// The phone layout's push and incoming-call layers on this machine: the
// relay's call pushes that reach the program's socket go to the push layer,
// whose foreground handler shows the call in the incoming-call sheets; the
// sheets name and picture the caller from the user pool and ring through
// the sound helper. The desktop layout installs none of it and ignores the
// pushes.

#include "calls/call_alert.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/platform_kind.h"
#include "media/media_helpers_sound.h"
#include "models/model_group_hooks.h"
#include "models/model_user.h"
#include "platform/incoming_call_sheet.h"
#include "platform/phone_calls.h"
#include "shell/app_wiring.h"
#include "shell/tixo_for_mobile.h"
#include "socket/socket_protocol.h"
#include "socket/veko_socketservice_provider.h"
#include "widgets/profile_thumbnail.h"

#include <memory>

namespace tixo::shell {

namespace {

QString memberText(const tixo::Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  return tixo::valueText(*it);
}

// The caller of a shown request, as the user pool holds her.
UserPtr pooledCaller(const tixo::Json& request) {
  const tixo::Json extra = request.is_object() && request.contains("extra") ? request["extra"] : tixo::Json();
  const QString sender = memberText(extra, "senderCode");
  if (sender.isEmpty()) return nullptr;
  const UserPtr user = models::model_hooks::findInUserPool(memberText(extra, "groupCode"), sender);
  return user && user->userCode == sender ? user : nullptr;
}

platform::IncomingCallPresentation presentation() {
  auto ring = std::make_shared<QPointer<media::lib_veko_sound::LoopingSound>>();
  platform::IncomingCallPresentation p;
  p.window = [] { return calls::callRootWindow(); };
  p.callerName = [](const tixo::Json& request) {
    const UserPtr user = pooledCaller(request);
    return user && !user->userName.isEmpty() ? user->userName : memberText(request, "nameCaller");
  };
  p.callerPicture = [](const tixo::Json& request) -> QWidget* {
    const UserPtr user = pooledCaller(request);
    QString address = user ? (user->userImage.isEmpty() ? user->userImageThumb : user->userImage)
                           : memberText(request, "avatar");
    if (address.isEmpty() && !user) return nullptr;
    return widgets::lib_veko_ui::commonProfileThumbImageWidget(address, 0, std::nullopt, {}, 1,
                                                               platform::IncomingCallSheet::kPictureSide);
  };
  p.startRing = [ring] {
    if (!*ring) *ring = new media::lib_veko_sound::LoopingSound(qApp);
    (*ring)->play(QString::fromLatin1(media::lib_veko_sound::kIncomingRingAsset), 1.0);
  };
  p.stopRing = [ring] {
    if (*ring) tixo::detach((*ring)->stop(), QStringLiteral("incoming-call ring"));
  };
  return p;
}

platform::SheetIncomingCalls* installedSheets = nullptr;
platform::RelayPushMessaging* installedPush = nullptr;

}  // namespace

void installPhoneCallLayers() {
  if (platform::isDesktop() || installedSheets) return;
  // They live as long as the program.
  installedSheets = new platform::SheetIncomingCalls(presentation(), qApp);
  installedPush = new platform::RelayPushMessaging;
  platform::setIncomingCallFacility(installedSheets);
  platform::setPushMessaging(installedPush);
  // The push service's foreground handler: a call push rings.
  installedPush->subscribe([](const tixo::Json& message) {
    tixo::detach(showCallkitIncoming(message), QStringLiteral("call push"));
  });
  QObject::connect(
      &VEKO_SOCKETSERVICE_INSTANCE(), &VEKO_SOCKETSERVICE_PROVIDER::incomingMessage, qApp,
      [](const tixo::Json& message) {
        if (memberText(message, "connectionCode") != QLatin1String(socket::socket_protocol::kCallPush.data()))
          return;
        if (installedPush) installedPush->deliver(message);
      });
}

platform::SheetIncomingCalls* phoneIncomingCalls() { return installedSheets; }
platform::RelayPushMessaging* phonePushMessaging() { return installedPush; }

}  // namespace tixo::shell
