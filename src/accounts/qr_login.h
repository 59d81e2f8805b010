#pragma once
// SimpleLoginQRWidget: the desktop side of the QR login.
//
// The view opens a login request on the API server and shows the answered
// address as a QR code. A signed-in phone scans and approves it; the view
// polls the result every 3 s and, on approval, completes the login with the
// common login routine and replaces the navigation stack with the group
// list. A request lives 180 s on the screen; then the view cancels it, shows
// "만료됨" over a faded QR and asks for a fresh one when the QR is tapped.
//
// The poll secret of the request's answer stays in this object's memory only;
// the login credential that the approval releases goes to the keychain.

#include "foundation/labels.h"
#include "platform/qr_code.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QFrame;

namespace tixo {
class Timer;
}

namespace tixo::accounts::qr_login {

// How long one request is shown before it is given up.
inline constexpr qint64 kRequestLifetimeMs = 180 * 1000;
// The line under the QR before the first answer.
inline const QString kWaitingText = QStringLiteral("승인 대기 중...");
inline const QString kExpiredText = QStringLiteral("만료됨");

// "mm:ss" of a remaining time in whole seconds left (a part of a second
// does not count): the minutes within the hour and the seconds within the
// minute, each with two digits (03:00 down to 00:00).
QString remainingTimeText(qint64 remainingUs);

// The device text of the request: the operating system's name ("windows",
// "linux", "macos"), a blank, and its version text.
QString getDeviceInfo();
// The operating-system account: "USERNAME", else "USER", else "unknown".
QString desktopUserName();

// Replaces every screen with the group list, without a way back.
void moveToGroupList();

}  // namespace tixo::accounts::qr_login

class SimpleLoginQRCard;

class SimpleLoginQRWidget : public QWidget {
  Q_OBJECT
 public:
  // Opening: asks for the first request at once and starts the countdown.
  explicit SimpleLoginQRWidget(QWidget* parent = nullptr);
  // Closing: stops both timers and cancels the held request (not awaited).
  ~SimpleLoginQRWidget() override;

  // Opens a new request; on an answer, shows its QR and restarts the
  // countdown and the polling.
  QCoro::Task<> requestLogin();
  // Restarts the 1 s countdown.
  void _startTimer();
  // One countdown tick.
  void _updateRemainingTime();
  // Cancels the held request on the server (the id is taken at once).
  QCoro::Task<> _cancelPendingRequestIfNeeded();
  // Starts the 3 s result polling, replacing any that runs.
  void _startResultPolling();
  // A tap on the QR card: cancel the held request, then ask for a new one.
  QCoro::Task<> onQrTapped();

  // --- the state, for the page and for tests ---
  const std::optional<QString>& requestId() const { return requestId_; }
  const std::optional<QString>& qrUrl() const { return qrUrl_; }
  bool isApproved() const { return isApproved_; }
  const QString& remainingText() const { return remainingText_; }
  bool isCountdownRunning() const;
  bool isPollingRunning() const;
  // 0.5 while expired (no request id), else 1.
  qreal qrOpacity() const { return requestId_ ? 1.0 : 0.5; }
  // The QR card (for taps in tests and screenshots).
  QWidget* qrCard() const;

 Q_SIGNALS:
  // After every state change (the view redraws on it).
  void changed();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void pollTick();
  void refresh();
  void layoutGuide();
  static QCoro::Task<> cancelRequest(QString requestId, QString pollSecret);
  static QCoro::Task<> pollOnce(QPointer<SimpleLoginQRWidget> self, QString requestId, QString pollSecret);
  static QCoro::Task<> completeLogin(QPointer<SimpleLoginQRWidget> self, QString userId, QString credential);

  std::optional<QString> requestId_;
  std::optional<QString> qrUrl_;
  bool isApproved_ = false;
  std::optional<qint64> createdAtUs_;
  QString remainingText_ = getLocalizedLabel(tixo::accounts::qr_login::kWaitingText);
  QString pollSecret_;  // memory only: it proves this desktop to the server

  tixo::Timer* countdown_ = nullptr;
  tixo::Timer* polling_ = nullptr;

  QWidget* content_ = nullptr;
  SimpleLoginQRCard* card_ = nullptr;
  QLabel* remainingLabel_ = nullptr;
  QFrame* guide_ = nullptr;
};
