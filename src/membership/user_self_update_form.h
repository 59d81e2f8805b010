#pragma once
// UserSelfUpdateForm: a member changes their own information in one group:
// the name, a status or memo text and, by the group's kind and the member's
// type, grade, class and number, or department, duty and subject. Saving
// sends only what changed (trimmed) through the member update call and,
// once the server has taken it, writes it into the member's record and hands
// the change object to the caller. A group that forbids such changes shows
// every field read-only with a notice, and saving sends nothing.
//
// The save flag is held until the server has answered, so a second tap
// never sends the change twice; an answer other than 200 reports
// "업데이트 실패" and leaves the record as it was.
//
// The user-information settings open it in a bottom sheet
// (openUserSelfUpdateSheet) and close the sheet when it reports a save.

#include "foundation/json.h"
#include "membership/form_fields.h"
#include "models/model_group.h"
#include "models/model_user.h"
#include "widgets/membership_routes.h"

#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class CustomButton;

namespace tixo::membership {

class UserSelfUpdateForm : public QWidget {
  Q_OBJECT
 public:
  UserSelfUpdateForm(GroupMainPtr group, UserPtr user, std::function<void(tixo::Json)> onSaved,
                     QWidget* parent = nullptr);

  QCoro::Task<> save();

  bool canEdit() const;
  bool isSaving() const { return saving_; }
  bool showsHeader() const;
  bool showsNotice() const;
  // The labels of the fields on show, top to bottom.
  QStringList shownFields() const;
  FormTextField* nameField() const { return name_; }
  FormTextField* memoField() const { return memo_; }
  FormChoiceField* gradeField() const { return grade_; }
  FormTextField* classField() const { return class_; }
  FormTextField* numberField() const { return number_; }
  FormTextField* departmentField() const { return dept_; }
  FormTextField* dutyField() const { return duty_; }
  FormTextField* subjectField() const { return subject_; }
  CustomButton* saveButton() const { return button_; }

 Q_SIGNALS:
  void changed();

 private:
  void relayout();
  bool validate();
  member_form::SelfUpdateValues values() const;

  GroupMainPtr group_;
  UserPtr user_;
  std::function<void(tixo::Json)> onSaved_;
  GroupType groupType_ = GroupType::UNDEFINED;
  QString userType_;
  bool saving_ = false;
  QLabel* header_ = nullptr;
  QLabel* notice_ = nullptr;
  FormTextField* name_ = nullptr;
  FormTextField* memo_ = nullptr;
  FormChoiceField* grade_ = nullptr;
  FormTextField* class_ = nullptr;
  FormTextField* number_ = nullptr;
  FormTextField* dept_ = nullptr;
  FormTextField* duty_ = nullptr;
  FormTextField* subject_ = nullptr;
  CustomButton* button_ = nullptr;
};

// Opens the form in a bottom sheet over context; the sheet closes after a
// save, and onSaved receives the change object.
void openUserSelfUpdateSheet(QWidget* context, GroupMainPtr group, UserPtr user,
                             std::function<void(tixo::Json)> onSaved = {});

// The form as the navigator screen "UserSelfUpdateForm" (route arguments
// "group" and "user", by default the current group and the signed-in user),
// which the user-information settings open by name: a close control at the
// top right, the form at most 720 wide with a blank of 64 below; a save
// leaves the screen.
class UserSelfUpdatePage : public QWidget {
  Q_OBJECT
 public:
  UserSelfUpdatePage(GroupMainPtr group, UserPtr user, QWidget* parent = nullptr);
  static QWidget* fromArgs(const tixo::routes::UserSelfUpdateArgs& args);
  UserSelfUpdateForm* form() const { return form_; }

 private:
  void leave();

  UserSelfUpdateForm* form_ = nullptr;
  bool leaving_ = false;
};

void installUserSelfUpdateScreen();

}  // namespace tixo::membership
