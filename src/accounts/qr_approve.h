#pragma once
// LoginApprovePage: the phone side of the QR login.
//
// The QR scan screen opens it with the request id of a scanned login code.
// The page shows which desktop asks (its device text and the user name of its
// operating-system account) and approves the login as the signed-in user on
// a tap. The approval carries the phone's own login credential from the
// keychain, so a bare user code never approves a login. On success the page
// shows a completion view and closes itself 3 s later; on a refusal it shows
// the reason and offers the button again.

#include "foundation/json.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class CustomButton;
class QLabel;
class QStackedWidget;

namespace tixo::accounts::qr_approve {

// The error code of a refused approval's body: its "error" member when the
// body is a JSON object with one; "UNKNOWN_JSON_ERROR" for another JSON text
// that starts with "{"; the body itself for other JSON; "INVALID_RESPONSE"
// when the body is not JSON.
QString errorCodeOf(const QByteArray& body);

// The message of an error code ("EXPIRED" -> "요청이 만료되었습니다."; unknown
// codes -> "알 수 없는 오류가 발생했습니다.").
QString getErrorMessage(const QString& code);

// The question line for a request state word, while no error is held.
QString stateMessage(const QString& stateWord);

// The text block: the bold line, then the desktop's device and user name
// ("로딩 중..." while unknown).
struct Information {
  QString headline;
  QString details;
};
Information buildInformation(const std::optional<tixo::Json>& desktopInfo,
                             const std::optional<QString>& errorCode,
                             const std::optional<QString>& stateWord = std::nullopt);

// The request id in a scanned login address: its last path segment (the scan
// screen passes it on).
QString requestIdFromScan(const QString& scannedText);

// How long the completion view stays before the page closes itself.
inline constexpr std::chrono::milliseconds kCloseDelay{3000};

}  // namespace tixo::accounts::qr_approve

class LoginApproveCheck;

class LoginApprovePage : public QWidget {
  Q_OBJECT
 public:
  // Opening: fetches the desktop information at once.
  explicit LoginApprovePage(QString requestId, QWidget* parent = nullptr);
  ~LoginApprovePage() override;

  const QString& requestId() const { return requestId_; }

  // Fetches the desktop information (called when the page opens).
  QCoro::Task<> loadRequestInfo();
  // Sends the approval (the button's action).
  QCoro::Task<> approveLogin();

  // --- the state, for tests ---
  bool isApproving() const { return isApproving_; }
  bool isApproved() const { return isApproved_; }
  const std::optional<tixo::Json>& desktopInfo() const { return desktopInfo_; }
  const std::optional<QString>& errorCode() const { return errorCode_; }
  QString headlineText() const;
  QString detailsText() const;
  QString buttonText() const;
  bool isButtonEnabled() const;
  // The snack text of the last refusal ("승인 실패: " + the body).
  const QString& lastSnackText() const { return lastSnack_; }
  // The completion view is the one shown.
  bool showsCompletion() const;
  CustomButton* approveButton() const { return button_; }

 Q_SIGNALS:
  void changed();

 private:
  void refresh();
  void buildForm();
  void buildCompletion();
  void showSnack(const QString& text);

  QString requestId_;
  bool isApproving_ = false;
  bool isApproved_ = false;
  std::optional<tixo::Json> desktopInfo_;
  std::optional<QString> errorCode_;
  std::optional<QString> stateWord_;
  QString lastSnack_;

  QStackedWidget* pages_ = nullptr;
  QLabel* headline_ = nullptr;
  QLabel* details_ = nullptr;
  CustomButton* button_ = nullptr;
  LoginApproveCheck* check_ = nullptr;
};
