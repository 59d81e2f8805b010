#pragma once
// RoomInvitationAcceptPage: the invitee's page of one invitation.
//
// It loads the invitation by its request id and shows it as a card (QR code,
// group name, message, validity) with a line about its state, and one button
// that accepts it. A user who is not yet a member of the group first fills in
// the member form (InvitationInputForm, in a bottom sheet). After any answer
// of status 200 the page shows the server's verdict and closes itself 3 s
// later; a successful acceptance reloads the user's groups and member pool
// before that, and the rooms and the group task ("UPDATE_GROUPINFO" to the
// invitee's own code) after it. While nobody is signed in the button asks
// the user to sign in first instead of sending.
//
// Opened by name: "RoomInvitationAcceptPage" {requestId}.

#include "foundation/clock.h"
#include "foundation/json.h"
#include "membership/room_invitation.h"
#include "models/model_group.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;
class CustomButton;

namespace tixo::membership {

class AcceptBadge;

namespace accept_words {
// The line under the card for an error word, else the status word.
QString information(const std::optional<QString>& errorWord, const std::optional<QString>& status);
// The error word of a 400 or 403 load answer: the object's "error" (none
// for null); "INVALID_RESPONSE" for a body that is not JSON or an "error"
// of another kind; unset for any other body.
std::optional<QString> loadError(const QByteArray& body, bool* isSet);
// The verdict view's texts of a result word; empty for others.
QString resultText(const std::optional<QString>& word);
inline const QString kClosingSoon = QStringLiteral("잠시 후 자동으로 창이 닫힙니다");
}  // namespace accept_words

class RoomInvitationAcceptPage : public QWidget {
  Q_OBJECT
 public:
  explicit RoomInvitationAcceptPage(QString requestId, QWidget* parent = nullptr);
  ~RoomInvitationAcceptPage() override;

  static constexpr tixo::Millis kCloseDelay{3000};

  QCoro::Task<> loadRequestInfo();
  QCoro::Task<> acceptInvitationProcess();

  const QString& requestId() const { return requestId_; }
  const RoomInvitationPtr& invitation() const { return invitation_; }
  const GroupMainPtr& group() const { return group_; }
  bool isMember() const { return isMember_; }
  bool isGroupInvitation() const { return isGroupInvitation_; }
  bool isProcessing() const { return processing_; }
  bool isDone() const { return done_; }
  const std::optional<QString>& resultWord() const { return resultWord_; }
  const std::optional<QString>& errorWord() const { return errorWord_; }
  QString titleText() const { return title_; }
  QString informationText() const;
  bool showsInformation() const;
  bool showsButton() const;
  QString buttonText() const;
  QString resultText() const;
  CustomButton* acceptButton() const { return button_; }

 Q_SIGNALS:
  void changed();

 private:
  void rebuild();
  void buildCard(QVBoxLayout* into);

  QString requestId_;
  RoomInvitationPtr invitation_;
  GroupMainPtr group_;
  bool isMember_ = false;
  bool isGroupInvitation_ = false;
  bool processing_ = false;
  bool done_ = false;
  bool errorSet_ = false;
  std::optional<QString> resultWord_;
  std::optional<QString> errorWord_;
  QString title_;

  QVBoxLayout* column_ = nullptr;
  QWidget* bar_ = nullptr;
  QStackedWidget* views_ = nullptr;
  QWidget* loaded_ = nullptr;
  QLabel* information_ = nullptr;
  CustomButton* button_ = nullptr;
  QWidget* resultView_ = nullptr;
  QLabel* resultMain_ = nullptr;
  AcceptBadge* badge_ = nullptr;
};

void installAcceptPage();

}  // namespace tixo::membership
