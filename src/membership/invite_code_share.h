#pragma once
// InviteCode_Share: passes a family-link invite code on. The page shows the
// code on a card with a help text; the card is shared as a PNG (4 pixels per
// unit) with a text through the share sheet, or saved (1 pixel per unit) to
// a file the user picks on the desktop or into the phone's gallery.
//
// Opened by name: "InviteCode_Share" {groupcode, usercode, invitecode: the
// code record's JSON text}.

#include "models/model_group.h"
#include "models/model_invitecode.h"
#include "models/model_user.h"
#include "widgets/membership_routes.h"

#include <QImage>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace tixo::membership {

class InviteCode_Share : public QWidget {
  Q_OBJECT
 public:
  InviteCode_Share(GroupMainPtr group, InviteCodePtr code, UserPtr user, QWidget* parent = nullptr);
  static QWidget* fromArgs(const tixo::routes::InviteCodeShareArgs& args);

  QCoro::Task<> shareInviteCode();
  QCoro::Task<> saveInviteCode();

  QString helpText() const { return help_; }
  QString cardLine() const { return cardLine_; }
  bool isSharing() const { return sharing_; }
  bool isSaving() const { return saving_; }
  // The card area (with its 20-unit margin) as an image at that ratio.
  QImage capture(qreal pixelRatio) const;
  QWidget* cardArea() const { return card_; }

 private:
  GroupMainPtr group_;
  InviteCodePtr code_;
  UserPtr user_;
  QString help_;
  QString cardLine_;
  bool sharing_ = false;
  bool saving_ = false;
  QWidget* card_ = nullptr;
};

void installInviteCodeShare();

}  // namespace tixo::membership
