#pragma once
// The settings screens:
//
//   SettingScreen           the settings hub: the entries its caller and the
//                           user's rights allow ("SettingScreen" {caller})
//   AccountSetup_Page       the account: e-mail and password rows, the login
//                           guide while logged out, logout and deletion
//   UserInformationSetting  the member's own record in the current group,
//                           the linked users and the pending linked-user
//                           codes (at most three together), the invite row
//
// Every entry they open is a screen reached by name; the pages opened from
// the settings hub are its navigator's next screens.

#include "models/model_group.h"
#include "models/model_user.h"
#include "profile/settings_rules.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;
namespace tixo::accounts {
class ProcessingOverlay;
}

class SettingScreen : public QWidget {
  Q_OBJECT
 public:
  explicit SettingScreen(QString caller, QWidget* parent = nullptr);

  const QString& caller() const { return caller_; }
  const QList<tixo::profile::settings_rules::Setting>& entries() const { return entries_; }
  // The row of an entry (object name "setting_<index>").
  QWidget* row(int index) const { return rows_.value(index); }
  // What a tap on the entry does.
  QCoro::Task<> open(tixo::profile::settings_rules::Setting setting);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString caller_;
  QList<tixo::profile::settings_rules::Setting> entries_;
  QList<QWidget*> rows_;
  bool announced_ = false;
};

class AccountSetup_Page : public QWidget {
  Q_OBJECT
 public:
  explicit AccountSetup_Page(QWidget* parent = nullptr);
  ~AccountSetup_Page() override;

  bool isBusy() const { return busy_; }
  QPushButton* logoutButton() const { return logout_; }
  QPushButton* deletionButton() const { return deletion_; }
  // The texts the account rows show.
  QString emailHint() const { return emailHint_; }
  QString passwordHint() const { return passwordHint_; }
  QString providerLabel() const { return providerLabel_; }

  QCoro::Task<bool> pressLogout();
  QCoro::Task<bool> pressDeletion();

 private:
  void build();
  QWidget* accountRows();
  QWidget* loginGuide();
  void closePage();

  bool busy_ = false;
  QVBoxLayout* column_ = nullptr;
  QWidget* body_ = nullptr;
  QPushButton* logout_ = nullptr;
  QPushButton* deletion_ = nullptr;
  QString emailHint_;
  QString passwordHint_;
  QString providerLabel_;
  tixo::accounts::ProcessingOverlay* overlay_ = nullptr;
};

class UserInformationSetting : public QWidget {
  Q_OBJECT
 public:
  explicit UserInformationSetting(int number = 3, QWidget* parent = nullptr);

  // The pending linked-user codes as the server lists them.
  const QList<tixo::Json>& invitations() const { return invitations_; }
  bool isInviting() const { return inviting_; }
  // The rows of the linked-user section, top to bottom: "linked", "pending"
  // and "add".
  QStringList rowKinds() const;
  QPushButton* addButton() const { return addButton_; }
  QWidget* ownCard() const { return ownCard_; }

  QCoro::Task<> update();
  QCoro::Task<> invite();
  QCoro::Task<> cancelInvitation(tixo::Json invitation);
  QCoro::Task<> release(UserPtr linked);
  void openSelfUpdateForm();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  QWidget* relationRow(int index, const UserPtr& linked, const tixo::Json* invitation);

  QList<tixo::Json> invitations_;
  bool inviting_ = false;
  bool started_ = false;
  QVBoxLayout* list_ = nullptr;
  QWidget* body_ = nullptr;
  QWidget* ownCard_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QStringList rowKinds_;
};
