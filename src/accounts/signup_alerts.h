#pragma once
// The one-button alerts of the account pages: a dialog in the window
// (widgets/dialog_layer.h) with one text and one button (the localized
// "ok", "확인") that closes it. A tap outside or Escape does not close it.
// The alert opens without blocking the event loop; what follows its button
// runs in onClose (not when the alert went away with its screen).
//
// Screen tests may install a presenter that records the alerts and presses
// the button when they choose; walks press the shipped dialog's button.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace tixo::accounts {

struct AlertRequest {
  QString title;  // empty: no title line
  QString text;
  QString button;  // the localized "ok"
};

using AlertPresenter =
    std::function<void(QWidget* context, const AlertRequest& request, std::function<void()> onClose)>;

// Installs a presenter (tests); an empty one restores the dialog.
void setAlertPresenter(AlertPresenter presenter);

// Shows an alert over context (the active window when null).
void showAlert(QWidget* context, const QString& text, std::function<void()> onClose = {},
               const QString& title = QString());

}  // namespace tixo::accounts
