#pragma once
// InvitationInputForm: what a group asks of a new member when an invitation
// is accepted: the name, the user type and, by the group's kind and the user
// type, grade, class and number, or department, duty and subject. The
// accept page shows it in a bottom sheet; submit hands the nine-member
// object (member_form::invitationResult) to the callback, which closes the
// sheet. Fields are checked only on submit. A field hidden at submit time
// still contributes what it holds.

#include "foundation/json.h"
#include "membership/form_fields.h"
#include "models/model_group.h"

#include <QWidget>

#include <functional>

namespace tixo::membership {

class InvitationInputForm : public QWidget {
  Q_OBJECT
 public:
  // usertype "1", "2" or "3" fixes the type; "-1" lets the invitee choose it
  // (starting at "3").
  InvitationInputForm(GroupMainPtr group, const QString& usertype, std::function<void(tixo::Json)> onSubmit,
                      QWidget* parent = nullptr);

  const QString& userType() const { return userType_; }
  bool isTypeChoosable() const { return choosable_; }
  // Checks the shown fields; on success calls the callback. True when it did.
  bool submit();

  QString headerText() const;
  FormTextField* nameField() const { return name_; }
  FormChoiceField* typeField() const { return type_; }
  FormChoiceField* gradeField() const { return grade_; }
  FormTextField* classField() const { return class_; }
  FormTextField* numberField() const { return number_; }
  FormTextField* departmentField() const { return dept_; }
  FormTextField* dutyField() const { return duty_; }
  FormTextField* subjectField() const { return subject_; }
  // The labels of the fields on show, top to bottom.
  QStringList shownFields() const;

 private:
  void relayout();

  GroupMainPtr group_;
  GroupType groupType_ = GroupType::UNDEFINED;
  QString userType_;
  bool choosable_ = false;
  std::function<void(tixo::Json)> onSubmit_;
  QLabel* header_ = nullptr;
  FormTextField* name_ = nullptr;
  FormChoiceField* type_ = nullptr;
  FormChoiceField* grade_ = nullptr;
  FormTextField* class_ = nullptr;
  FormTextField* number_ = nullptr;
  FormTextField* dept_ = nullptr;
  FormTextField* duty_ = nullptr;
  FormTextField* subject_ = nullptr;
};

}  // namespace tixo::membership
