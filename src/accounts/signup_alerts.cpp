/*
 * Shows a one-button account alert through whichever presenter is installed. showAlert builds the
 * request with the localized button text and hands it, with the callback, to the presenter held in
 * a function-local static. While that holder is empty, the detached coroutine showDialog asks
 * through the dialog layer instead.
 */
#include "accounts/signup_alerts.h"

#include "foundation/async.h"
#include "foundation/labels.h"
#include "widgets/dialog_layer.h"

#include <QPointer>

#include <utility>

namespace tixo::accounts {

namespace {

AlertPresenter& installedPresenter() {
  static AlertPresenter presenter;
  return presenter;
}

// The button is the only way out: Escape does nothing. The callback runs
// once the alert has closed, however it went away.
QCoro::Task<> showDialog(QPointer<QWidget> context, AlertRequest request, std::function<void()> onClose) {
  tixo::widgets::MessageRequest message;
  message.title = std::move(request.title);
  message.text = std::move(request.text);
  message.buttons = {std::move(request.button)};
  message.name = QStringLiteral("account_alert");
  auto asking = tixo::widgets::askMessage(context.data(), std::move(message));
  const int answer = co_await asking;
  // Answer 0 is the first and only entry in buttons, so onClose follows a press of that button,
  // and an empty callback is skipped.
  if (answer == 0 && onClose) onClose();
}

}  // namespace

void setAlertPresenter(AlertPresenter presenter) { installedPresenter() = std::move(presenter); }

void showAlert(QWidget* context, const QString& text, std::function<void()> onClose, const QString& title) {
  const AlertRequest request{title, text, getLocalizedLabel(QStringLiteral("ok"))};
  if (const AlertPresenter& presenter = installedPresenter()) {
    presenter(context, request, std::move(onClose));
    return;
  }
  tixo::detach(showDialog(context, request, std::move(onClose)), QStringLiteral("account alert"));
}

}  // namespace tixo::accounts
