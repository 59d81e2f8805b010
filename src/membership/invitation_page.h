#pragma once
// RoomInvitationPage: the invitations of one group (room code "-1") or one
// room. It loads them into the pool once when it opens and lists, newest
// first, the caller's own ("내가 만든 초대장") and, for administrators of the
// current group, those of other members; every listed card that is not
// withdrawn or expired offers a status selector ("철회" only after a
// confirmation). Below the lists the creation panel picks the role and the
// optional message and opens the invitation card in create mode; a guide
// panel explains the sharing policy.
//
// InvitationCardPage is the page that holds one RoomInvitationQRWidget
// (create or review), with its own top bar.
//
// Both are opened by name: "RoomInvitationPage" {groupcode, groupType,
// roomcode} and "RoomInvitationCardPage" {mode, groupcode, groupType,
// roomcode, role, description, requestId}.

#include "foundation/clock.h"
#include "membership/room_invitation.h"
#include "widgets/membership_routes.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

namespace tixo::accounts {
class ProcessingOverlay;
}

namespace tixo::membership {

class RoomInvitationQRWidget;

// The status words' labels and colours on the page.
struct StatusLook {
  QString action;  // the menu entry (" 보류 ")
  QString state;   // the selector's face (" 보류 ")
  QColor color;
};
// Nothing for statuses outside the four (EXPIRED): drawn in black, no labels.
std::optional<StatusLook> statusLook(const QString& status);

// The lists' rules: invitations that show (no expiry, a future one, or one
// at most 5 whole days past), split into mine and others, each newest first
// by the creation time's text (without one: last).
struct InvitationSections {
  QList<RoomInvitationPtr> mine;
  QList<RoomInvitationPtr> others;
};
InvitationSections sectionsOf(const QList<RoomInvitationPtr>& list, const QString& myCode,
                              const tixo::DateTime& now);

// The grapheme count shown under the message field, capped at 100.
int descriptionCount(const QString& text);

class HelperGuideWidget : public QWidget {
  Q_OBJECT
 public:
  HelperGuideWidget(QString title, QString text, QWidget* parent = nullptr);
  bool isExpanded() const { return expanded_; }
  void toggle();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void step();
  bool expanded_ = false;
  QLabel* arrow_ = nullptr;
  QLabel* text_ = nullptr;
  tixo::Timer* animation_ = nullptr;
  qint64 animationStart_ = 0;
};

class InvitationRow : public QWidget {
  Q_OBJECT
 public:
  InvitationRow(RoomInvitationPtr invitation, QString groupTypeName, bool wholeGroup,
                QWidget* parent = nullptr);
  const RoomInvitationPtr& invitation() const { return invitation_; }
  QStringList lines() const;
  QString titleText() const;
  bool hasSelector() const { return selector_ != nullptr; }
  QToolButton* selector() const { return selector_; }

 Q_SIGNALS:
  void statusChosen(const QString& status);
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  RoomInvitationPtr invitation_;
  bool wholeGroup_;
  QLabel* title_ = nullptr;
  QToolButton* selector_ = nullptr;
  QList<QLabel*> lines_;
};

class RoomInvitationPage : public QWidget {
  Q_OBJECT
 public:
  RoomInvitationPage(QString groupcode, QString groupTypeName, QString roomcode, QWidget* parent = nullptr);
  ~RoomInvitationPage() override;
  static QWidget* fromArgs(const tixo::routes::RoomInvitationArgs& args);

  // Loads the invitations into the pool (started when the page opens).
  QCoro::Task<> fetchInvitations();
  // A selector entry: asks first for "REVOKED", then sets the status.
  QCoro::Task<> changeStatus(RoomInvitationPtr invitation, QString status);
  // The creation button: opens the card page in create mode.
  void openCreation();
  void openInvitation(const RoomInvitationPtr& invitation);

  bool isWholeGroup() const { return wholeGroup_; }
  QString pageTitle() const;
  QString selectedRole() const { return role_; }
  void selectRole(const QString& role);
  QString descriptionText() const;
  void setDescriptionText(const QString& text);
  QString counterText() const;
  QString roleDescription() const;
  QList<InvitationRow*> rows() const;
  // The section titles on show, in order.
  QStringList sectionTitles() const;
  bool showsProcessing() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void rebuildLists();
  QString roleLabel(const QString& usertype) const;

  QString groupcode_;
  QString groupTypeName_;
  QString roomcode_;
  bool wholeGroup_ = true;
  QString role_ = QStringLiteral("2");
  QWidget* lists_ = nullptr;
  QVBoxLayout* listsLayout_ = nullptr;
  QLabel* roleDescription_ = nullptr;
  QComboBox* roleSelector_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QLabel* counter_ = nullptr;
  std::unique_ptr<tixo::accounts::ProcessingOverlay> processing_;
};

class InvitationCardPage : public QWidget {
  Q_OBJECT
 public:
  explicit InvitationCardPage(const tixo::routes::InvitationCardArgs& args, QWidget* parent = nullptr);
  ~InvitationCardPage() override;
  RoomInvitationQRWidget* card() const { return card_; }
  QString pageTitle() const { return title_; }

 private:
  RoomInvitationQRWidget* card_ = nullptr;
  QString title_;
  std::unique_ptr<tixo::accounts::ProcessingOverlay> processing_;
};

// Registers both pages with the navigator.
void installInvitationPages();

}  // namespace tixo::membership
