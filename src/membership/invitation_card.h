#pragma once
// RoomInvitationQRWidget: the card of one invitation.
//
// Mode "create" asks the server for a new invitation with the role and the
// description chosen on the management page, puts the answer into the pool
// and shows it; mode "review" shows one the pool holds. The card carries the
// product mark, the QR code of the invitation link, the group name with the
// role, the description and the end of validity. Under it stands the
// invitation text; the inviter may copy it or share it together with a
// picture of the card (captured at 4 pixels per unit, written to the
// temporary folder under a safe name) while the invitation is open or on hold.
//
// The link is the invitation web address, "/invitation/" and the request id.

#include "membership/room_invitation.h"
#include "models/model_user.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QStackedLayout;
class QVBoxLayout;
class CustomButton;

namespace tixo::membership {

class InvitationBackdrop;

namespace invitation_texts {
// <invitation web address>/invitation/<request id>, nothing escaped.
QString invitationLink(const QString& requestId);
// The three lines of the invitation text.
QString buildInvitationText(const std::optional<QString>& groupName,
                            const std::optional<QString>& inviterName, const QString& requestId);
QString buildInvitationSubject(const std::optional<QString>& inviterName);
// <temporary folder>/veko_invitation_<id>.png, the name made safe and never
// overwriting another file.
QString sharedImagePath(const QString& requestId);
}  // namespace invitation_texts

class RoomInvitationQRWidget : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString groupcode;
    QString groupTypeName;
    QString roomcode = RoomInvitation::kWholeGroup;
    QString role = QStringLiteral("2");
    QString description;
    QString mode = QStringLiteral("create");  // or "review"
    RoomInvitationPtr invitation;             // review mode
  };
  explicit RoomInvitationQRWidget(Options options, QWidget* parent = nullptr);

  // Creates the invitation on the server (also the retry button's action).
  QCoro::Task<> generateInvitation();
  // Puts the invitation text on the clipboard and confirms it.
  void copyInvitationTextToClipboard();
  // Captures the card and hands it to the share sheet.
  QCoro::Task<> shareInviteCode();

  // --- the state, for the page and for tests ---
  bool isBusy() const { return busy_; }
  const std::optional<QString>& errorText() const { return error_; }
  const RoomInvitationPtr& invitation() const { return invitation_; }
  const UserPtr& inviter() const { return inviter_; }
  bool isWholeGroup() const { return wholeGroup_; }
  bool showsShareButtons() const;
  QString invitationText() const;
  QString lastSharedPath() const { return lastSharedPath_; }
  // The card area as the share captures it.
  QImage captureCard() const;
  QWidget* cardArea() const;

 Q_SIGNALS:
  void changed();

 private:
  void refresh();
  QString groupName() const;
  std::optional<QString> groupNameForTexts() const;
  std::optional<QString> inviterName() const;
  void buildInvitationView();

  Options options_;
  bool busy_ = false;
  bool sharing_ = false;
  bool wholeGroup_ = true;
  std::optional<QString> error_;
  RoomInvitationPtr invitation_;
  UserPtr inviter_;
  QString lastSharedPath_;

  InvitationBackdrop* card_ = nullptr;
  QStackedLayout* states_ = nullptr;
  QWidget* busyView_ = nullptr;
  QWidget* errorView_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  CustomButton* retry_ = nullptr;
  QWidget* invitationView_ = nullptr;
  QLabel* textBox_ = nullptr;
  QWidget* buttons_ = nullptr;
};

}  // namespace tixo::membership
