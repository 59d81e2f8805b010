// The send pipeline's hooks into the UI and the foundation helpers.

#include "foundation/async.h"
#include "foundation/url_helpers.h"
#include "media/link_preview.h"
#include "media/media_helpers_sound.h"
#include "shell/app_wiring.h"
#include "state/box_interface_provider.h"

#include "socket/api_chat_drive.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_provider.h"
#include "widgets/dialog_layer.h"
#include "widgets/lib_veko_ui.h"

#include <QWidget>

namespace tixo::shell {

namespace {

QWidget* widgetOf(QObject* context) {
  if (auto* w = qobject_cast<QWidget*>(context)) return w;
  return tixo::widgets::snackContext();
}

// One "ok" button; completes when the alert is closed.
QCoro::Task<> showAlert(QObject* context, std::optional<QString> title, QString text) {
  auto showing = tixo::widgets::showMessage(widgetOf(context), title.value_or(QString()), std::move(text));
  co_await showing;
}

QCoro::Task<> showTextSnack(QObject* context, QString text, QSize size, QPoint topLeft) {
  QWidget* widget = widgetOf(context);
  if (!widget) co_return;
  // The snack places its box by its left edge and its distance from the
  // window's bottom.
  const int windowHeight = widget->window()->height();
  const QPointF offset(topLeft.x(), windowHeight - topLeft.y() - size.height());
  auto showing = widgets::lib_veko_ui::showVekoCommonTextSnack(widget, text, QSizeF(size), offset);
  co_await showing;
}

// A page that cannot be read throws; the send pipeline logs it and sends
// the message without that preview.
QCoro::Task<std::optional<tixo::Json>> scrapeOGTags(QString url) {
  auto reading = foundation::lib_veko_data_web::scrapeOGTags(std::move(url));
  tixo::Json data = co_await reading;
  co_return std::optional<tixo::Json>(std::move(data));
}

QCoro::Task<> updateLoginUserInfo(std::shared_ptr<GroupMain> group, UserPtr user) {
  auto updating = VEKO_INTERFACE_INSTANCE().updateLoginUserInfo(std::move(group), std::move(user));
  co_await updating;
}

}  // namespace

void wireChatSendHooks() {
  socket::api_chatDrive::Hooks& h = socket::api_chatDrive::hooks();
  h.showAlert = &showAlert;
  h.showTextSnack = &showTextSnack;
  h.playMessageSent = [] {
    tixo::detach(media::lib_veko_sound::vekoSoundPlay(media::lib_veko_sound::VekoSoundType::messageSent),
                 QStringLiteral("message sent sound"));
  };
  h.extractURLs = [](QString text) { return foundation::lib_veko_data_web::extractURLs(text); };
  h.formatURL = [](QString url) { return foundation::lib_veko_data_web::formatURL(url); };
  h.scrapeOGTags = &scrapeOGTags;
  h.updateLoginUserInfo = &updateLoginUserInfo;
  h.hasOpenBoxDocument = [] { return BOX_INTERFACE_INSTANCE().hasOpenDocument(); };

  // The socket's knock for an incoming message.
  state::socket_hooks::hooks().vekoSoundPlay = [] {
    tixo::detach(media::lib_veko_sound::vekoSoundPlay(media::lib_veko_sound::VekoSoundType::defaultKnock),
                 QStringLiteral("incoming message sound"));
  };
}

}  // namespace tixo::shell
