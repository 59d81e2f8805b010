#pragma once
// GroupEditPage: creates a new group or changes one (picture, type, name,
// description, home page, switches), and in edit mode shows the admin and
// meal-admin role sections, which act on the server at once.
//
// Edits are tracked against the last saved values: the save button shows
// while something differs, and a save sends the whole field set to
// "/api/group/create" (create) or only the changed fields to
// "/api/group/update/<code>" (edit). A newly picked picture is cropped to
// 16:9, written as a 512 x 288 JPEG and uploaded when the user saves; a
// failed upload stops the save with "오류 발생" and keeps the picture picked.
// After a save the group record is updated in place, the group task goes out
// and a created group's page turns into its edit page.
//
// Opened by name: "GroupEditPage" {mode: "create", grouptype} or
// {mode: "edit", groupcode}.

#include "foundation/json.h"
#include "membership/group_edit_rules.h"
#include "models/model_group.h"
#include "models/model_user.h"
#include "socket/socket_signal_senders.h"
#include "widgets/membership_routes.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace tixo::membership {

class ToggleSwitch;
class RoleSection;

class GroupEditPage : public QWidget {
  Q_OBJECT
 public:
  GroupEditPage(GroupEditViewType mode, GroupMainPtr group, QWidget* parent = nullptr);
  ~GroupEditPage() override;
  static QWidget* fromArgs(const tixo::routes::GroupEditArgs& args);
  // The blank group the create page starts from.
  static GroupMainPtr blankGroup(GroupType type);

  // Saves; false when the save raised an error (the close prompt then
  // keeps the page open).
  QCoro::Task<bool> submit();
  QCoro::Task<> pickImage();
  QCoro::Task<> closePrompt();
  // The role sections.
  QCoro::Task<> loadRoles();
  QCoro::Task<> addRoleHolders(QString role);
  QCoro::Task<> removeRoleHolder(QString role, UserPtr user);

  GroupEditViewType mode() const { return mode_; }
  const GroupMainPtr& group() const { return group_; }
  QString titleText() const;
  bool showsSaveButton() const { return !changed_.isEmpty(); }
  const QSet<QString>& changedFields() const { return changed_; }
  const group_edit::EditValues& values() const { return values_; }
  const tixo::Json& snapshot() const { return snapshot_; }
  bool isSaving() const { return saving_; }
  const QList<UserPtr>& admins() const { return admins_; }
  const QList<UserPtr>& mealAdmins() const { return mealAdmins_; }
  bool showsRoleSections() const;
  bool showsMealAdminSection() const;
  bool typeListEnabled() const;

  // The controls (tests drive them as a user would).
  void setName(const QString& text);
  void setDescription(const QString& text);
  void setHomepage(const QString& text);
  void chooseType(const QString& code);
  void setVoiceCall(bool on);
  void setVideoCall(bool on);
  void setShowWriter(bool on);
  QLineEdit* nameField() const { return name_; }

 Q_SIGNALS:
  void changed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void rebuildBar();
  void rebuildPicture();
  void onSwitch();
  void track(const char* key, const QString& value);
  QCoro::Task<QString> uploadGroupImage();
  void applySaved();

  GroupEditViewType mode_;
  GroupMainPtr group_;
  group_edit::EditValues values_;
  tixo::Json snapshot_;
  QSet<QString> changed_;
  QString pickedPicture_;
  bool saving_ = false;
  bool uploading_ = false;
  int pictureWidth_ = -1;
  QString pictureKey_;
  QList<UserPtr> admins_;
  QList<UserPtr> mealAdmins_;

  QVBoxLayout* column_ = nullptr;
  QWidget* bar_ = nullptr;
  QWidget* pictureArea_ = nullptr;
  QComboBox* type_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QLineEdit* homepage_ = nullptr;
  ToggleSwitch* voice_ = nullptr;
  ToggleSwitch* video_ = nullptr;
  ToggleSwitch* showWriter_ = nullptr;
  ToggleSwitch* userInfoEdit_ = nullptr;
  ToggleSwitch* schedule_ = nullptr;
  ToggleSwitch* schoolRecord_ = nullptr;
  QWidget* noticeBlock_ = nullptr;
  QWidget* schoolRecordRow_ = nullptr;
  RoleSection* adminSection_ = nullptr;
  RoleSection* mealSection_ = nullptr;
};

void installGroupEditPage();

}  // namespace tixo::membership
